#include "line_files.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace varnholm {
namespace {

constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';
constexpr char kCtrlZ = 26;
// A line's storage after reading stays within this factor of its length,
// plus a constant, so a long line once read is not kept for the short lines
// after it.
constexpr std::size_t kStorageFactor = 4;
constexpr std::size_t kStorageSlack = 4096;

void Check(std::int32_t errorCode, const std::string& name)
{
    if (errorCode != 0) throw EInOutError(errorCode, name);
}

// The first CR or Ctrl-Z in [begin, end), or end.
const char* FindLineStop(const char* begin, const char* end)
{
    const auto size = static_cast<std::size_t>(end - begin);
    const void* cr = std::memchr(begin, kCarriageReturn, size);
    const char* limit = cr ? static_cast<const char*>(cr) : end;
    const void* eof = std::memchr(begin, kCtrlZ, static_cast<std::size_t>(limit - begin));
    return eof ? static_cast<const char*>(eof) : limit;
}

}  // namespace

void LineReader::Open(const std::string& name)
{
    Close();
    name_ = name;
    Check(os::OpenForReading(name, *file_.Receive()), name_);
}

bool LineReader::HasByte()
{
    if (position_ < fill_) return true;
    if (physicalEnd_) return false;
    std::size_t got = 0;
    Check(os::Read(file_.Get(), buffer_, sizeof buffer_, got), name_);
    fill_ = got;
    position_ = 0;
    physicalEnd_ = got == 0;
    return got > 0;
}

bool LineReader::AtEnd() { return !HasByte() || buffer_[position_] == kCtrlZ; }

std::string LineReader::ReadLine()
{
    std::string line;
    ReadLine(line);
    return line;
}

void LineReader::ReadLine(std::string& line)
{
    line.clear();
    try {
        ReadLineInto(line);
    } catch (const std::bad_alloc&) {
        line.clear();
        line.shrink_to_fit();
        throw ELineTooLong(name_);
    }
    if (line.capacity() > kStorageFactor * line.size() + kStorageSlack) line.shrink_to_fit();
}

void LineReader::ReadLineInto(std::string& line)
{
    while (HasByte()) {
        const char* begin = buffer_ + position_;
        const char* end = buffer_ + fill_;
        const char* stop = FindLineStop(begin, end);
        const auto chunk = static_cast<std::size_t>(stop - begin);
        // Grows geometrically: at most twice the line, never more.
        line.append(begin, chunk);
        position_ = static_cast<std::size_t>(stop - buffer_);
        if (stop == end) continue;    // the line goes on in the next buffer load
        if (*stop == kCtrlZ) return;  // left unread: AtEnd stays true from here
        ++position_;                  // past the CR
        // The LF of a CR LF may be the first byte of the next buffer load.
        if (HasByte() && buffer_[position_] == kLineFeed) ++position_;
        return;
    }
}

void LineReader::Close()
{
    fill_ = 0;
    position_ = 0;
    physicalEnd_ = false;
    Check(file_.Close(), name_);
}

LineWriter::~LineWriter()
{
    if (file_.IsOpen()) (void)FlushBuffer();
}

void LineWriter::CreateEmpty(const std::string& name) { Check(os::CreateEmpty(name), name); }

void LineWriter::CreateNew(const std::string& name) { Check(os::CreateNew(name), name); }

void LineWriter::OpenForAppend(const std::string& name)
{
    Close();
    name_ = name;
    Check(os::OpenForAppending(name, *file_.Receive()), name_);
}

void LineWriter::WriteLine(std::string_view line) { WriteLine({line}); }

void LineWriter::WriteLine(std::initializer_list<std::string_view> pieces)
{
    for (const std::string_view piece : pieces) Append(piece.data(), piece.size());
    static constexpr char kLineBreak[] = {kCarriageReturn, kLineFeed};
    Append(kLineBreak, sizeof kLineBreak);
}

void LineWriter::Append(const char* data, std::size_t size)
{
    while (size > 0) {
        const std::size_t chunk = std::min(size, sizeof buffer_ - fill_);
        std::memcpy(buffer_ + fill_, data, chunk);
        fill_ += chunk;
        data += chunk;
        size -= chunk;
        if (fill_ == sizeof buffer_) Check(FlushBuffer(), name_);
    }
}

std::int32_t LineWriter::FlushBuffer()
{
    if (fill_ == 0) return 0;
    const std::size_t size = fill_;
    fill_ = 0;
    return os::Write(file_.Get(), buffer_, size);
}

void LineWriter::Close()
{
    if (!file_.IsOpen()) return;
    const std::int32_t flushCode = FlushBuffer();
    const std::int32_t closeCode = file_.Close();
    Check(flushCode != 0 ? flushCode : closeCode, name_);
}

}  // namespace varnholm
