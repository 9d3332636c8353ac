// Where the copy loop sends a template's lines: into the output file in a
// run, to the listener in a preview. The loop is one and the same for both,
// so the preview reads what the run reads, in the same memory, and fails
// where the run fails.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "line_files.h"

namespace varnholm {

// A line that comes in pieces, too long for the reader's window. Its bytes
// arrive in order; the name comes among them, at most once, where it goes.
// Called once a piece at most, so a virtual call costs nothing that shows.
class LineSink {
public:
    virtual void WritePart(std::string_view bytes) = 0;
    // The project name, in front of the template's byte at `templateOffset`.
    virtual void WriteName(std::string_view name, std::uint64_t templateOffset) = 0;
    virtual void EndLine() = 0;

protected:
    ~LineSink() = default;
};

// A run's sink: every line into the output. The whole lines, which the copy
// loop sends once a line, go straight to the writer, inline.
class WriterSink final : public LineSink {
public:
    WriterSink(LineWriter& writer, std::string_view projectName) : writer_(writer), name_(projectName)
    {
        // The writer may read a short name in one block: it reads it here.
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
    void Lines(std::string_view lines, std::size_t) { writer_.WriteLines(lines); }
    // `lines` come from the reader's window, which may be read past them.
    void LinesThenName(std::string_view lines) { writer_.WriteLinesThenName(lines, name_); }

    void WritePart(std::string_view bytes) override { writer_.WritePart(bytes); }
    void WriteName(std::string_view name, std::uint64_t) override { writer_.WritePart(name); }
    void EndLine() override { writer_.EndLine(); }

private:
    LineWriter& writer_;
    std::string_view name_;
    char padded_[LineWriter::kNameReadAhead] = {};
};

}  // namespace varnholm
