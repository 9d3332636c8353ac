#include "line_files.h"

#include <algorithm>
#include <cstring>

namespace varnholm {
namespace {

[[noreturn, gnu::noinline, gnu::cold]] void Throw(std::int32_t errorCode, const std::string& name)
{
    throw EInOutError(errorCode, name);
}

void Check(std::int32_t errorCode, const std::string& name)
{
    if (errorCode != 0) [[unlikely]]
        Throw(errorCode, name);
}

}  // namespace

void LineReader::Open(const std::string& name)
{
    Close();
    name_ = name;
    Check(files::OpenForReading(name, *file_.Receive()), name_);
    Check(os::StateOf(file_.Get(), opened_), name_);
}

void LineReader::ConfirmUnchanged() const
{
    os::FileState now;
    Check(os::StateOf(file_.Get(), now), name_);
    if (now != opened_) throw ETemplateChanged(name_);
}

std::size_t LineReader::MoveToFront(std::size_t keepFrom)
{
    if (keepFrom != fill_) std::memmove(window_, window_ + keepFrom, fill_ - keepFrom);
    fill_ -= keepFrom;
    position_ -= keepFrom;
    windowAt_ += keepFrom;
    return keepFrom;
}

void LineReader::Fail(std::int32_t code) const { Throw(code, name_); }

bool LineReader::AtEndOfLoads()
{
    // At a Ctrl-Z, or after a read found the end of the file.
    if (position_ < fill_ || physicalEnd_) return true;
    Load(position_);
    return position_ == end_;
}

std::string LineReader::ReadLine()
{
    std::string line(ReadLinePiece());
    while (lineGoesOn_) line.append(ReadNextPiece());
    return line;
}

std::size_t LineReader::LoadAgain(std::uint64_t offset, char* load, std::size_t skip)
{
    std::size_t got = 0;
    Check(files::ReadAt(file_.Get(), offset, load, kLineBufferSize, got), name_);
    // Only bytes read once are asked for again: an end now means that
    // another program cut the file meanwhile (a lock on POSIX only advises).
    if (got <= skip) throw ETemplateChanged(name_);
    return got;
}

std::string_view LineReader::ReadPieceCrossingLoads(std::size_t scanned)
{
    std::size_t start = position_;
    for (;;) {
        // Most calls come with nothing left to scan: no call for that.
        const void* cr = scanned < end_ ? std::memchr(window_ + scanned, kCarriageReturn, end_ - scanned) : nullptr;
        if (cr != nullptr) {
            position_ = static_cast<std::size_t>(static_cast<const char*>(cr) - window_);
            break;
        }
        // A Ctrl-Z, left unread so that AtEnd stays true, or the file's end.
        if (end_ < fill_ || physicalEnd_) {
            position_ = end_;
            return {window_ + start, end_ - start};
        }
        if (!HasRoomToKeep(start)) {
            // The window is full of this line: hand it on and make room.
            position_ = fill_;
            lineGoesOn_ = true;
            return {window_ + start, fill_ - start};
        }
        scanned = fill_;
        const std::size_t moved = Load(start);
        start -= moved;
        scanned -= moved;
    }
    const std::size_t size = position_ - start;
    // Its LF may be in a load the window has no room for beside it: the
    // next call, with the CR alone left to keep, ends the line.
    if (position_ + 1 == fill_ && !HasRoomToKeep(start)) {
        lineGoesOn_ = true;
        return {window_ + start, size};
    }
    start -= SkipLineBreak(start);
    return {window_ + start, size};
}

std::string_view LineReader::ReadNextPiece()
{
    lineGoesOn_ = false;
    return ReadLinePiece();
}

std::size_t LineReader::SkipLineBreak(std::size_t keepFrom)
{
    ++position_;  // past the CR
    std::size_t moved = 0;
    if (position_ == fill_ && end_ == fill_ && !physicalEnd_) moved = Load(keepFrom);
    if (position_ < end_ && window_[position_] == kLineFeed) ++position_;
    return moved;
}

void LineReader::Close()
{
    windowAt_ = 0;
    fill_ = 0;
    end_ = 0;
    position_ = 0;
    physicalEnd_ = false;
    lineGoesOn_ = false;
    Check(file_.Close(), name_);
}

LineWriter::~LineWriter()
{
    if (file_.IsOpen()) (void)FlushBuffer();
}

void LineWriter::Open(const std::string& name, files::OutputMode mode)
{
    Close();
    name_ = name;
    created_ = cut_ = false;
    Check(files::OpenOutput(name, mode, *file_.Receive(), created_), name_);
}

void LineWriter::Cut()
{
    Check(files::Cut(file_.Get()), name_);
    cut_ = true;
}

std::int32_t LineWriter::RemoveIfUnwritten() noexcept
{
    if (!file_.IsOpen() || cut_) return 0;
    written_ = fill_ = 0;
    if (created_) return os::RemoveCreated(name_, file_);
    // On the way out of another failure: that one is reported.
    (void)file_.Close();
    return 0;
}

bool LineWriter::KeepWhatIsWritten() noexcept
{
    if (!file_.IsOpen()) return false;
    (void)FlushBuffer();
    os::FileState state;
    if (created_ && os::StateOf(file_.Get(), state) == 0 && state.size == 0 && os::RemoveCreated(name_, file_) == 0) {
        return false;
    }
    (void)file_.Close();
    return true;
}

void LineWriter::WriteLongLine(std::string_view head, std::string_view inserted, std::string_view tail)
{
    MakeRoom();
    const std::size_t size = head.size() + inserted.size() + tail.size() + 2;
    if (size <= kRoom - fill_) return WriteLine(head, inserted, tail);
    // Longer than the buffer: copied a buffer at a time.
    for (const std::string_view piece : {head, inserted, tail}) WritePart(piece);
    EndLine();
}

void LineWriter::Append(const char* data, std::size_t size)
{
    while (size > 0) {
        MakeRoom();
        const std::size_t chunk = std::min(size, kRoom - fill_);
        std::memcpy(buffer_ + fill_, data, chunk);
        fill_ += chunk;
        data += chunk;
        size -= chunk;
        if (fill_ - written_ >= kLineBufferSize) WriteWholeLoads();
    }
}

void LineWriter::FailWrite(std::int32_t code)
{
    written_ = fill_ = 0;
    Throw(code, name_);
}

void LineWriter::MakeRoom()
{
    std::memmove(buffer_, buffer_ + written_, fill_ - written_);
    fill_ -= written_;
    written_ = 0;
}

std::int32_t LineWriter::FlushBuffer()
{
    const std::size_t size = fill_ - written_;
    const char* const data = buffer_ + written_;
    written_ = fill_ = 0;
    return os::Write(file_.Get(), data, size);
}

void LineWriter::Flush()
{
    if (file_.IsOpen()) Check(FlushBuffer(), name_);
}

void LineWriter::Close()
{
    if (!file_.IsOpen()) return;
    const std::int32_t flushCode = FlushBuffer();
    const std::int32_t closeCode = file_.Close();
    Check(flushCode != 0 ? flushCode : closeCode, name_);
}

}  // namespace varnholm
