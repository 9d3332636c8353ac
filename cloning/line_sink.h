// Where the copy loop sends a template's lines: into the output file in a
// run, to the listener in a preview. The loop is one and the same for both,
// so the preview reads what the run reads, in the same memory, and fails
// where the run fails.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "line_files.h"

namespace varnholm {

// A line that comes in pieces, too long for the reader's window. Its bytes
// arrive in order; the name comes among them, at most once, where it goes.
// Called once a piece at most, so a virtual call costs nothing that shows.
class LineSink {
public:
    virtual void WritePart(std::string_view bytes) = 0;
    // The project name, in front of the template's byte at `templateOffset`;
    // the last `givenPast` bytes of the parts given so far lie behind that
    // byte (only ever for a sink that ReadsHeadAgain).
    virtual void WriteName(std::string_view name, std::uint64_t templateOffset, std::uint64_t givenPast) = 0;
    virtual void EndLine() = 0;
    // True for a sink that keeps nothing of a line before its name and reads
    // those bytes again itself once the name comes (the preview): it is
    // given a waiting stretch's bytes as they come, never read again for it,
    // so that it reads the template no more often than a run.
    virtual bool ReadsHeadAgain() const { return false; }

protected:
    ~LineSink() = default;
};

// The lines of a load that end among its bytes, put into a buffer by the
// copy itself: the bytes as they stand, with the name amid them where it
// goes and an LF behind a CR that has none. A value of the copy loop's own,
// so that its few fields stay in registers, whatever the bytes it stores may
// alias. It makes no call between Begin and LinesTo: Begin sees that the
// buffer has room for the most a load's lines can become, so that the loop
// keeps its registers. A run's lines are made in its writer's buffer and go
// on into its file; a preview's in a Taker's, which reads them where they
// stand, so that the preview's lines are the run's, made by the same code.
//
// The copy calls Begin(text, size, endsFrom) with the unread bytes, of
// which none before `endsFrom` ends a line, and goes on only when it gives
// true (else the copy of single lines writes them); then, in the order of
// the bytes, NameAt(position) and LineFeedAfter(at) where those go, each
// once the line it is in has ended among the bytes read; and LinesTo(end)
// for every line up to `end`, before the next load is read. Every index
// counts from `text`, which may be read past `size` by the window's slack.
class WholeLines {
public:
    // What takes a preview's lines in place of a writer: the room to make
    // them in, and then where they end.
    class Taker {
    public:
        // The most names one load's lines can hold: a line that gets one
        // holds a marker of four bytes at least.
        static constexpr std::size_t kMostNames = kLineWindowSize / 4 + 1;
        struct Room {
            char* begin;
            char* end;
            const char** names;  // room for the places of kMostNames names
        };
        // Room for a load's lines, `wanted` bytes of it if there are so
        // many, as LineWriter::FreeRoom gives it.
        virtual Room RoomFor(std::size_t wanted) = 0;
        // The load's lines, each ended by CR LF, lie from the room's begin
        // to `end`, and `named` names went in among them, their places in
        // order in the room's names.
        virtual void Took(const char* end, std::size_t named) = 0;

    protected:
        ~Taker() = default;
    };

    // `name` may be read kReadAhead bytes past its end.
    WholeLines(LineWriter& writer, std::string_view name) : WholeLines(&writer, nullptr, name) {}
    WholeLines(Taker& taker, std::string_view name) : WholeLines(nullptr, &taker, name) {}

    // The unread bytes of the reader's window, which may be read past
    // their end, and of which none before `endsFrom` ends a line; every
    // index below counts from `text`. False when the buffer cannot take
    // what these bytes may become (lines as long as the window nearly,
    // or a name of several hundred bytes): their lines are then the
    // copy of single lines' to write.
    bool Begin(const char* text, std::size_t size, std::size_t endsFrom)
    {
        text_ = text;
        from_ = 0;
        // Every byte; for each byte from `endsFrom` on, what the lines
        // that end there may get; the name and LF of the line that ends
        // first, which began before; the copies' read-ahead behind all.
        const std::size_t most = size + (size - endsFrom) * perEnd_ + fixed_;
        if (taker_ != nullptr) [[unlikely]] {
            const Taker::Room room = taker_->RoomFor(most);
            out_ = room.begin;
            names_ = room.names;
            named_ = 0;
            return most <= static_cast<std::size_t>(room.end - out_);
        }
        const LineWriter::Room room = writer_->FreeRoom(most);
        out_ = room.begin;
        return most <= static_cast<std::size_t>(room.end - out_);
    }
    // The name, in front of the byte at `position`.
    void NameAt(std::size_t position)
    {
        out_ = LineWriter::CopyAhead(out_, text_ + from_, position - from_);
        if (taker_ != nullptr) [[unlikely]]
            names_[named_++] = out_;
        out_ = LineWriter::CopyAhead(out_, name_.data(), name_.size());
        from_ = position;
    }
    // The CR at `at` has no LF behind it: the output has one.
    void LineFeedAfter(std::size_t at)
    {
        out_ = LineWriter::CopyAhead(out_, text_ + from_, at + 1 - from_);
        *out_++ = kLineFeed;
        from_ = at + 1;
    }
    // The lines up to `end`, where a line starts, and the loads that
    // wait written: before the reader reads on.
    void LinesTo(std::size_t end)
    {
        out_ = LineWriter::CopyAhead(out_, text_ + from_, end - from_);
        from_ = end;
        if (taker_ != nullptr) [[unlikely]]
            return taker_->Took(out_, named_);
        writer_->Filled(out_);
    }

private:
    WholeLines(LineWriter* writer, Taker* taker, std::string_view name)
        : writer_(writer),
          taker_(taker),
          name_(name),
          // A line of five bytes or more (a marker and a CR) may get the
          // name and an LF; a line of one byte (a CR) an LF alone.
          perEnd_(std::max<std::size_t>(1, (name.size() + 1 + 4) / 5)),
          fixed_(name.size() + 1 + LineWriter::kReadAhead)
    {
    }

    LineWriter* writer_;  // a run's, or
    Taker* taker_;        // a preview's
    std::string_view name_;
    // The most each byte where lines end may become, and what comes on top.
    std::size_t perEnd_;
    std::size_t fixed_;
    const char* text_ = nullptr;
    std::size_t from_ = 0;  // the first byte not yet put into the buffer
    char* out_ = nullptr;
    const char** names_ = nullptr;  // the taker's room for the places of the names
    std::size_t named_ = 0;         // names put in since Begin
};

// A run's sink: every line into the output. The whole lines, which the copy
// loop sends once a line, go straight to the writer, inline.
class WriterSink final : public LineSink {
public:
    // The copy of whole lines reads the name, and may read past it: it
    // reads the sink's own copy, which has room behind it.
    WriterSink(LineWriter& writer, std::string_view projectName)
        : writer_(writer), padded_(std::string(projectName) + std::string(LineWriter::kReadAhead, '\0'))
    {
        name_ = {padded_.data(), projectName.size()};
    }

    void WriteLine(std::string_view line) { writer_.WriteLine(line); }
    void WriteLine(std::string_view head, std::string_view name, std::string_view tail)
    {
        writer_.WriteLine(head, name, tail);
    }

    // What takes the whole lines: into the writer's buffer, and so into
    // the file. The name is copied as the bytes around it are, whatever its
    // length.
    WholeLines Whole() { return WholeLines(writer_, name_); }

    void WritePart(std::string_view bytes) override { writer_.WritePart(bytes); }
    void WriteName(std::string_view name, std::uint64_t, std::uint64_t) override { writer_.WritePart(name); }
    void EndLine() override { writer_.EndLine(); }

private:
    LineWriter& writer_;
    // The name and kReadAhead bytes behind it.
    std::string padded_;
    std::string_view name_;
};

}  // namespace varnholm
