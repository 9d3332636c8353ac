// Where the copy loop sends a template's lines: into the output file in a
// run, to the listener in a preview. The loop is one and the same for both,
// so the preview reads what the run reads, in the same memory, and fails
// where the run fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "byte_vectors.h"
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

// A run's sink: every line into the output. The whole lines, which the copy
// loop sends once a line, go straight to the writer, inline.
class WriterSink final : public LineSink {
public:
    WriterSink(LineWriter& writer, std::string_view projectName) : writer_(writer), name_(projectName)
    {
        // The copy of whole lines may read a short name in one move: it reads it here.
        if (projectName.size() <= sizeof padded_) {
            std::memcpy(padded_, projectName.data(), projectName.size());
            name_ = {padded_, projectName.size()};
        }
    }

    void WriteLine(std::string_view line) { writer_.WriteLine(line); }
    void WriteLine(std::string_view head, std::string_view name, std::string_view tail)
    {
        writer_.WriteLine(head, name, tail);
    }

    // The lines of a load that end among its bytes, put into the writer's
    // buffer by the copy itself: the bytes as they stand, with the name
    // amid them where it goes and an LF behind a CR that has none. A value
    // of the copy loop's own, so that its few fields stay in registers,
    // whatever the bytes it stores may alias.
    class WholeLines {
    public:
        WholeLines(LineWriter& writer, std::string_view name) : writer_(writer), name_(name)
        {
            static_assert(sizeof nameBytes_ <= LineWriter::kNameReadAhead);
            std::memcpy(&nameBytes_, name.data(), sizeof nameBytes_);
        }

        // The unread bytes of the reader's window, which may be read past
        // their end; every index below counts from `text`.
        void Begin(const char* text, std::size_t)
        {
            text_ = text;
            from_ = 0;
            Open();
        }
        // The name, in front of the byte at `position`.
        void NameAt(std::size_t position)
        {
            const std::size_t size = position - from_;
            // No pointer formed here runs past the writer's buffer, which has
            // room behind it for a window's worth of bytes.
            if (out_ + size >= nameEnd_) [[unlikely]] {
                Put(text_ + from_, size);
                Put(name_.data(), name_.size());
            } else {
                out_ = LineWriter::CopyAhead(out_, text_ + from_, size);
                std::memcpy(out_, &nameBytes_, sizeof nameBytes_);
                out_ += name_.size();
            }
            from_ = position;
        }
        // The CR at `at` has no LF behind it: the output has one. Every line
        // of a template saved with lone CRs comes here, so it has a fast path
        // too, out of line so that the loop's registers stay with the
        // markers. It shares NameAt's limit, which is as tight as this one
        // needs where the name is short; a long name's lines take the
        // writer's copy here too.
        void LineFeedAfter(std::size_t at)
        {
            const std::size_t size = at + 1 - from_;
            if (out_ + size >= nameEnd_) [[unlikely]] {
                Put(text_ + from_, size);
                Put(&kLineFeed, 1);
            } else {
                out_ = CopyWithLineFeed(out_, text_ + from_, size);
            }
            from_ = at + 1;
        }
        // The lines up to `end`, where a line starts, and the loads that
        // wait written: before the reader reads on.
        void LinesTo(std::size_t end)
        {
            const std::size_t size = end - from_;
            if (out_ + size >= end_) [[unlikely]] {
                Put(text_ + from_, size);
            } else {
                out_ = LineWriter::CopyAhead(out_, text_ + from_, size);
            }
            from_ = end;
            writer_.Filled(out_);
        }

    private:
        // The bytes up to a lone CR, and an LF behind them.
        [[gnu::noinline]] static char* CopyWithLineFeed(char* out, const char* in, std::size_t size)
        {
            out = LineWriter::CopyAhead(out, in, size);
            *out = kLineFeed;
            return out + 1;
        }
        void Open()
        {
            const LineWriter::Room room = writer_.FreeRoom();
            out_ = room.begin;
            end_ = room.end - LineWriter::kReadAhead - LineWriter::kNameReadAhead;
            // A name too long to be moved at once takes the writer's own copy,
            // as a stretch too long for the room does.
            nameEnd_ = name_.size() <= LineWriter::kNameReadAhead ? end_ : room.begin;
        }
        // Bytes of any size, through the writer's own copy.
        void Put(const char* bytes, std::size_t size)
        {
            writer_.Filled(out_);
            writer_.WritePart({bytes, size});
            Open();
        }

        LineWriter& writer_;
        std::string_view name_;
        // A short name's bytes, held in a register by the copy loop.
        vectors::Baseline::Bytes nameBytes_;
        const char* text_ = nullptr;
        std::size_t from_ = 0;  // the first byte not yet put into the buffer
        char* out_ = nullptr;
        // A copy that would end here or later has no room for its read-ahead:
        // of lines, and of lines with the name behind them.
        char* end_ = nullptr;
        char* nameEnd_ = nullptr;
    };
    // With the sink's copy of the name, which may be read in one move.
    WholeLines Whole(std::string_view) { return {writer_, name_}; }

    void WritePart(std::string_view bytes) override { writer_.WritePart(bytes); }
    void WriteName(std::string_view name, std::uint64_t, std::uint64_t) override { writer_.WritePart(name); }
    void EndLine() override { writer_.EndLine(); }

private:
    LineWriter& writer_;
    std::string_view name_;
    char padded_[LineWriter::kNameReadAhead] = {};
};

}  // namespace varnholm
