// Text files read and written line by line, in loads of 128 bytes: each
// read only once a byte of it is needed, each write as soon as 128 bytes
// wait, so that the disk after a failure holds what it always has.
//
// Line rules for reading: a CR ends a line, and an LF right after it belongs
// to that line break; an LF on its own is an ordinary byte; a Ctrl-Z (26) is
// the logical end of the file, and nothing from it onward is read; the last
// line needs no line break, and a final line break adds no empty line.
// Every written line ends in CR LF. Bytes are never transcoded.
//
// Every operation either completes or throws EInOutError.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "block_scan.h"
#include "byte_vectors.h"
#include "file_rules.h"
#include "in_out_error.h"
#include "line_bytes.h"
#include "os_file.h"

namespace varnholm {

class LineReader {
public:
    // Opens an existing file for reading; a missing one fails with code 2.
    void Open(const std::string& name);

    // True when no further line can be read. Looks one byte ahead, so it
    // may itself fail with a read error.
    bool AtEnd() { return position_ >= end_ && AtEndOfLoads(); }

    // The next line without its line break.
    std::string ReadLine();

    // A line in pieces, so that a line of any length is read in the memory
    // of the window: each piece is a view into it, valid until the next call
    // on this reader. ReadLinePiece gives the first piece of the next line;
    // while LineGoesOn(), ReadNextPiece gives the next piece of the same
    // line. A line that ends right behind a piece gets a last piece of nothing.
    // (Go's bufio.Reader.ReadLine with its isPrefix, in two calls: the flag
    // is a member, false at every line's start, so the common lines neither
    // set nor return it.)
    bool LineGoesOn() const { return lineGoesOn_; }
    std::string_view ReadNextPiece();
    std::string_view ReadLinePiece()
    {
        // Most lines lie in the window whole, with the byte after their CR.
        const char* const begin = window_ + position_;
        const void* const cr = std::memchr(begin, kCarriageReturn, end_ - position_);
        if (cr == nullptr) return ReadPieceCrossingLoads(end_);
        const auto stop = static_cast<std::size_t>(static_cast<const char*>(cr) - window_);
        if (stop + 1 == end_) return ReadPieceCrossingLoads(stop);
        position_ = stop + 1 + (window_[stop + 1] == kLineFeed);
        return {begin, static_cast<std::size_t>(stop - (begin - window_))};
    }

    // The bytes the window holds that are not read yet, up to the logical
    // end: a caller that finds whole lines among them takes them at once
    // with Skip, past a line break, without a call once a line.
    std::string_view Unread() const { return {window_ + position_, end_ - position_}; }
    void Skip(std::size_t size) { position_ += size; }
    // When the unread bytes are the start of a line whose end is not among
    // them: reads the next load behind them, if the window has room to keep
    // them and the file goes on. False when not, and ReadLinePiece then
    // decides what the line is.
    // `holdsCtrlZ(load)` tells whether a whole load holds a Ctrl-Z, as fast
    // as the caller's build for its processor can.
    template <typename HoldsCtrlZ>
    bool ReadOnBehind(HoldsCtrlZ holdsCtrlZ)
    {
        // At a Ctrl-Z or the file's end, and in a full window, the line is
        // ReadPieceCrossingLoads's to end or to hand on in pieces.
        // A window with room for the load behind its bytes has room to keep them.
        if (end_ < fill_ || physicalEnd_) return false;
        if (fill_ + kLineBufferSize > kLineWindowSize && !HasRoomToKeep(position_)) return false;
        Load(position_, holdsCtrlZ);
        return true;
    }
    // Where in the file a byte of the last piece lies.
    std::uint64_t OffsetOf(const char* byte) const { return windowAt_ + static_cast<std::size_t>(byte - window_); }

    // Reads the bytes [from, to) of the file once more, in the loads they
    // were first read in, and hands them to `take` a load's worth at a time:
    // so a line's bytes that were let go can be had again without holding
    // them. It leaves the next piece where it was. A read that fails, or
    // that finds the file ended before `to`, throws EInOutError.
    template <typename Take>
    void ReadAgain(std::uint64_t from, std::uint64_t to, Take take)
    {
        char load[kLineBufferSize];
        while (from < to) {
            const std::uint64_t loadStart = from - from % kLineBufferSize;
            const std::size_t skip = static_cast<std::size_t>(from - loadStart);
            const std::size_t got = LoadAgain(loadStart, load, skip);
            const std::size_t size = static_cast<std::size_t>(std::min<std::uint64_t>(got, to - loadStart)) - skip;
            take(std::string_view(load + skip, size));
            from += size;
        }
    }

    // Throws ETemplateChanged when the file's bytes may have changed since
    // it was opened: its size or the times the system sets on a write differ.
    // Called once every line is read, before what was made of them is kept.
    void ConfirmUnchanged() const;

    void Close();

    // For telling by identity whether two open files are one.
    os::FileHandle Handle() const { return file_.Get(); }
    const std::string& Name() const { return name_; }

private:
    // One load read again at `offset`, into `load`; how many bytes it holds,
    // more than `skip`.
    std::size_t LoadAgain(std::uint64_t offset, char* load, std::size_t skip);
    // ReadLinePiece for the lines whose end, or the byte after it, is not in
    // the window yet, and for the last line. No CR lies between position_
    // and scanned. Sets lineGoesOn_ where the line goes on.
    std::string_view ReadPieceCrossingLoads(std::size_t scanned);
    // Reads the next load behind the bytes the window holds. Bytes before
    // keepFrom are no longer needed: when the window has no room left for a
    // load, the bytes from keepFrom on move to its front, and every index
    // into the window moves with them. Returns how far they moved. Inline:
    // the copy of whole lines reads a load at a time through it.
    std::size_t Load(std::size_t keepFrom) { return Load(keepFrom, baseline::LoadHoldsCtrlZ); }
    template <typename HoldsCtrlZ>
    std::size_t Load(std::size_t keepFrom, HoldsCtrlZ holdsCtrlZ)
    {
        // Only moved when the window is full, so a line is moved at most once
        // a window, and a load mostly costs no look at what is kept.
        std::size_t moved = 0;
        if (fill_ + kLineBufferSize > kLineWindowSize) moved = MoveToFront(keepFrom);
        // Where the load goes, held across the read: the read may not change
        // this reader, but nothing tells the compiler so.
        const std::size_t at = fill_;
        char* const load = window_ + at;
        const auto [code, got] = files::Read(file_.Get(), load, kLineBufferSize);
        if (code != 0) [[unlikely]]
            Fail(code);
        // Looked for once a load, not once a line. A load is mostly a whole
        // one, which holds none: that is told with a few compares, not a call.
        const char* const ctrlZ = got == kLineBufferSize && !holdsCtrlZ(load)
                                      ? nullptr
                                      : static_cast<const char*>(std::memchr(load, kCtrlZ, got));
        fill_ = at + got;
        end_ = ctrlZ ? static_cast<std::size_t>(ctrlZ - window_) : fill_;
        physicalEnd_ = got == 0;
        return moved;
    }
    std::size_t MoveToFront(std::size_t keepFrom);
    [[noreturn, gnu::cold]] void Fail(std::int32_t code) const;
    bool HasRoomToKeep(std::size_t keepFrom) const { return fill_ - keepFrom + kLineBufferSize <= kLineWindowSize; }
    bool AtEndOfLoads();
    // Past the CR at position_, and the LF after it, which may be the first
    // byte of the next load. Returns how far that load moved the window's bytes.
    std::size_t SkipLineBreak(std::size_t keepFrom);

    os::UniqueFile file_;
    std::string name_;
    // Reads are of kLineBufferSize bytes, one at a time and only when a byte
    // of it is needed; the window around them holds a line that crosses a
    // load's edge, so that it need not be copied.
    char window_[kLineWindowSize + kWindowScanSlack] = {};
    std::size_t fill_ = 0;        // bytes of window_ that hold file data
    std::size_t position_ = 0;    // the next unread byte of window_
    std::size_t end_ = 0;         // the first Ctrl-Z of window_, or fill_: no line goes past it
    std::uint64_t windowAt_ = 0;  // where window_[0] lies in the file; moves with the window's bytes
    bool physicalEnd_ = false;    // a read has returned 0 bytes
    bool lineGoesOn_ = false;     // the last piece given was not its line's last
    os::FileState opened_;        // as the file was when it was opened
};

class LineWriter {
public:
    LineWriter() = default;
    LineWriter(const LineWriter&) = delete;
    LineWriter& operator=(const LineWriter&) = delete;
    // Writes what is still buffered, as far as it can, and closes the file:
    // the lines written before a failure elsewhere are not lost.
    ~LineWriter();

    // Opens the output once, for the whole of its use, without cutting it:
    // an existing file as it is, a missing one made, as `mode` says. In the
    // modes that look only, nothing is made, and a missing file leaves the
    // writer closed. When the open fails after it made the file, the writer
    // keeps it open and Created(), for RemoveIfUnwritten to take away.
    void Open(const std::string& name, files::OutputMode mode = files::OutputMode::kOpenOrCreate);

    bool IsOpen() const { return file_.IsOpen(); }
    // True when Open made the file.
    bool Created() const { return created_; }
    // True once Cut has cut the file.
    bool WasCut() const { return cut_; }
    // For telling by identity whether two open files are one.
    os::FileHandle Handle() const { return file_.Get(); }

    // Cuts the file to length 0, before the first line is written.
    void Cut();

    // Takes away again a file that Open made and that was never cut, as long
    // as its name still leads to it, and closes it; any other file stays as
    // it is. Throws nothing, as it runs on the way out of a failure: returns
    // the code of a removal that failed, or 0.
    std::int32_t RemoveIfUnwritten() noexcept;

    // Writes what is still buffered, so that the file holds every line.
    void Flush();

    // For a run stopped on the way (a signal): writes what is buffered, as
    // far as it can, as a failed write leaves it; then a file that Open made
    // and that nothing reached is taken away again. True when the file
    // stays, holding what reached it. Closes the file.
    bool KeepWhatIsWritten() noexcept;

    // True while the output's name still leads to the file this writer has
    // open: no other program has removed it or put another under its name.
    bool StillNamed() const { return files::NameLeadsTo(name_, file_.Get()); }
    const std::string& Name() const { return name_; }

    // Appends the line followed by CR LF.
    void WriteLine(std::string_view line) { WriteLine(line, {}, {}); }
    // Appends head, inserted and tail as one line, followed by CR LF: a line
    // with a name inserted need not be copied together first.
    void WriteLine(std::string_view head, std::string_view inserted, std::string_view tail)
    {
        const std::size_t size = head.size() + inserted.size() + tail.size() + 2;
        if (size > kRoom - fill_) return WriteLongLine(head, inserted, tail);
        char* out = buffer_ + fill_;
        out = CopyPiece(out, head);
        out = CopyPiece(out, inserted);
        out = CopyPiece(out, tail);
        out[0] = kCarriageReturn;
        out[1] = kLineFeed;
        fill_ += size;
        if (fill_ - written_ >= kLineBufferSize) WriteWholeLoads();
    }

    // For a copy that puts many lines into the buffer itself, with no call
    // once a line: the free room behind what waits, `wanted` bytes of it if
    // the buffer has them once what waits is moved to its front. Filled(to)
    // then takes the bytes up to `to` and writes every load that waits, as
    // WriteLine would have. Nothing else may write to this writer in between.
    struct Room {
        char* begin;
        char* end;
    };
    // How much room for whole lines the buffer has (see buffer_).
    static constexpr std::size_t kRoom = 4 * kLineWindowSize;
    Room FreeRoom(std::size_t wanted)
    {
        // What waits is moved to the front once more than half a window is
        // used, however little the copy wants: the copy then writes to the
        // buffer's first window only, which measured faster against the
        // reader's window (bench/README.md). The room beyond is for lines
        // that may grow far past their bytes: a long name on many short lines.
        if (fill_ > kLineWindowSize / 2 || fill_ + wanted > kRoom) MakeRoom();
        return {buffer_ + fill_, buffer_ + kRoom};
    }
    void Filled(char* to)
    {
        fill_ = static_cast<std::size_t>(to - buffer_);
        if (fill_ - written_ >= kLineBufferSize) WriteWholeLoads();
    }

    // Copies bytes from the reader's window, which may be read, and `out`
    // written, up to kReadAhead bytes past their start and 31 past their
    // end, and returns their end: the common sizes in a few whole moves,
    // with no look at the size beyond the one that picks the move; the rest
    // in a loop of such moves. Hand-made rather than a memcpy of the size,
    // whose call costs more than the short stretch between two names, and
    // whose call in the copy of whole lines costs that loop its registers
    // (bench/README.md has the figures).
    static constexpr std::size_t kReadAhead = kLineBufferSize;
    static char* CopyAhead(char* out, const char* in, std::size_t size)
    {
        if (size <= kReadAhead / 4) {
            vectors::Move32(out, in);
        } else if (size <= kReadAhead / 2) {
            vectors::Move32(out, in);
            vectors::Move32(out + 32, in + 32);
        } else if (size <= kReadAhead) {
            MoveLoad(out, in);
        } else {
            // Whole loads' worth, then the last load's worth, which may
            // overlap the one before: a long name in a few moves, not a loop.
            std::size_t at = 0;
            for (; at + kReadAhead < size; at += kReadAhead) MoveLoad(out + at, in + at);
            MoveLoad(out + size - kReadAhead, in + size - kReadAhead);
        }
        return out + size;
    }

    // A line written in parts, as its bytes become known: the parts, then
    // its end (CR LF). Written out as any other line, 128 bytes at a time.
    void WritePart(std::string_view bytes) { Append(bytes.data(), bytes.size()); }
    void EndLine() { WritePart(kLineBreak); }

    // Writes what is left in the buffer, then closes the file. The handle is
    // released even when that last write fails.
    void Close();

private:
    static void MoveLoad(char* out, const char* in)
    {
        for (std::size_t at = 0; at < kReadAhead; at += 32) vectors::Move32(out + at, in + at);
    }
    // Copies a piece of a line to `out` and returns its end. Most pieces are
    // a line or less, for which a call to memcpy costs more than the copy:
    // those are copied here, in two moves that overlap where they must.
    static char* CopyPiece(char* out, std::string_view piece)
    {
        const char* in = piece.data();
        const std::size_t size = piece.size();
        if (size > 64) {
            std::memcpy(out, in, size);
        } else if (size > 32) {
            std::memcpy(out, in, 32);
            std::memcpy(out + size - 32, in + size - 32, 32);
        } else if (size >= 16) {
            std::memcpy(out, in, 16);
            std::memcpy(out + size - 16, in + size - 16, 16);
        } else if (size >= 8) {
            std::memcpy(out, in, 8);
            std::memcpy(out + size - 8, in + size - 8, 8);
        } else if (size >= 4) {
            std::memcpy(out, in, 4);
            std::memcpy(out + size - 4, in + size - 4, 4);
        } else {
            // Also a view of nothing, which may have no data at all.
            for (std::size_t i = 0; i < size; ++i) out[i] = in[i];
        }
        return out + size;
    }
    // WriteLine for a line that does not fit behind what is waiting.
    void WriteLongLine(std::string_view head, std::string_view inserted, std::string_view tail);
    void Append(const char* data, std::size_t size);
    // Writes every whole load that is waiting, of which there is one at
    // least. A failed write drops what is left, so that nothing after it is
    // ever written.
    void WriteWholeLoads()
    {
        // The handle and the places held across the writes: a write may not
        // change this writer, but nothing tells the compiler so.
        const os::FileHandle file = file_.Get();
        const char* load = buffer_ + written_;
        const char* const filled = buffer_ + fill_;
        do {
            const std::int32_t code = os::Write(file, load, kLineBufferSize);
            if (code != 0) [[unlikely]]
                FailWrite(code);
            load += kLineBufferSize;
        } while (static_cast<std::size_t>(filled - load) >= kLineBufferSize);
        written_ = static_cast<std::size_t>(load - buffer_);
    }
    [[noreturn, gnu::cold]] void FailWrite(std::int32_t code);
    // Moves the less than one load that is waiting to the front.
    void MakeRoom();
    // Writes what is waiting and empties the buffer, also when the write
    // fails, so that a failed write is never repeated.
    std::int32_t FlushBuffer();

    os::UniqueFile file_;
    std::string name_;
    bool created_ = false;
    bool cut_ = false;
    // Writes are of kLineBufferSize bytes, each as soon as that many are
    // waiting; around them, room for whole lines to be copied in one go.
    // Behind that room, bytes never used: the copy of whole lines asks
    // whether a stretch of the reader's window, up to all of it, fits
    // before the room's end by forming the pointer to the stretch's end,
    // which must lie within the array for the comparison to be defined.
    // The room takes a window's lines with a name of some 440 bytes put in
    // every five bytes, so that no name a file system takes leaves the copy
    // of whole lines.
    char buffer_[kRoom + kLineWindowSize + kWindowScanSlack];
    std::size_t written_ = 0;  // bytes of buffer_ written out; fewer than a load wait behind them
    std::size_t fill_ = 0;     // bytes of buffer_ that hold line data
};

// The window's bytes that a writer may copy past the lines it is given.
static_assert(kWindowScanSlack >= LineWriter::kReadAhead);

}  // namespace varnholm
