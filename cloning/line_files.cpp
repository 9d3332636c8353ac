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
    // Looked for once a buffer load, not once a line.
    const void* ctrlZ = std::memchr(buffer_, kCtrlZ, got);
    ctrlZ_ = ctrlZ ? static_cast<std::size_t>(static_cast<const char*>(ctrlZ) - buffer_) : got;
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
        const char* stop = FindLineStop(begin);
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

const char* LineReader::FindLineStop(const char* begin) const
{
    const char* limit = buffer_ + ctrlZ_;  // fill_ when the load holds no Ctrl-Z
    const void* cr = std::memchr(begin, kCarriageReturn, static_cast<std::size_t>(limit - begin));
    return cr ? static_cast<const char*>(cr) : limit;
}

std::string_view LineReader::ReadLineView(std::string& storage)
{
    if (!HasByte()) return {};
    const char* begin = buffer_ + position_;
    const char* stop = FindLineStop(begin);
    if (stop == buffer_ + fill_) {
        // The line goes on in the next buffer load, which overwrites this one.
        ReadLine(storage);
        return storage;
    }
    const std::string_view line(begin, static_cast<std::size_t>(stop - begin));
    position_ = static_cast<std::size_t>(stop - buffer_);
    if (*stop == kCtrlZ) return line;  // left unread: AtEnd stays true from here
    ++position_;                       // past the CR
    if (position_ < fill_) {
        if (buffer_[position_] == kLineFeed) ++position_;
        return line;
    }
    // The CR ends the load: looking for its LF reads the next one.
    storage.assign(line);
    if (HasByte() && buffer_[position_] == kLineFeed) ++position_;
    return storage;
}

void LineReader::Close()
{
    fill_ = 0;
    ctrlZ_ = 0;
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
    static constexpr std::size_t kLineBreakSize = 2;
    std::size_t size = kLineBreakSize;
    for (const std::string_view piece : pieces) size += piece.size();
    if (size <= sizeof buffer_ - fill_) {
        // The whole line fits: copied in one go. The buffer is written out
        // exactly when full, as on the way below.
        char* out = buffer_ + fill_;
        for (const std::string_view piece : pieces) {
            std::memcpy(out, piece.data(), piece.size());
            out += piece.size();
        }
        out[0] = kCarriageReturn;
        out[1] = kLineFeed;
        fill_ += size;
        if (fill_ == sizeof buffer_) Check(FlushBuffer(), name_);
        return;
    }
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
