// What --dry-run prints: the outputs a run would write, then each template
// line that would get the name, as FILE:LINE: TEXT.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "project_preview.h"

namespace varnholm::cli {

// Control bytes (below 32, and 127; where text is UTF-8 also the C1
// controls, as characters or as stray bytes 128 to 159) as \xHH, so that no
// line of a template nor a name can drive the terminal it is shown on; every
// other byte as it is.
void WriteEscaped(std::ostream& out, std::string_view bytes);

// The same, appended to `out`.
void AppendEscaped(std::string& out, std::string_view bytes);

// The line numbers of a template go up: each is written by adding to the
// one before, digit by digit, which for the few lines between two that are
// told costs less than writing the number anew. Of() gives the digits, of
// whose storage kDigits bytes may be read.
class LineNumberText {
public:
    static constexpr std::size_t kDigits = 20;  // the most a 64-bit number has
    std::string_view Of(std::uint64_t number)
    {
        // Mostly a few lines on, with no carry: the last digit alone.
        const std::uint64_t last = static_cast<std::uint64_t>(digits_[size_ - 1] - '0') + (number - last_);
        if (number < last_ || last > 9) return Carry(number);
        digits_[size_ - 1] = static_cast<char>('0' + last);
        last_ = number;
        return {digits_, size_};
    }

private:
    std::string_view Carry(std::uint64_t number);

    static constexpr std::uint64_t kMostAdded = 1000;
    char digits_[kDigits] = {'0'};
    std::size_t size_ = 1;
    std::uint64_t last_ = 0;
};

// Prints through a buffer of its own, a stream write every kBufferSize
// bytes, and on Flush() and destruction: a preview prints nearly every line
// of some templates, and a stream call a piece would cost more than the copy.
class PreviewPrinter : public PreviewListener {
public:
    explicit PreviewPrinter(std::ostream& out) : out_(out), buffer_(new char[kBufferSize]) {}
    ~PreviewPrinter() override;
    PreviewPrinter(const PreviewPrinter&) = delete;
    PreviewPrinter& operator=(const PreviewPrinter&) = delete;

    // Writes what is buffered to the stream.
    void Flush();

    // "would create NAME.eww from ProgA.eww" or "would replace ...".
    void Output(const std::string& outputName, const std::string& templateName, bool replaces) override;
    // "NAME.eww has 2 names: the file changes under every one".
    void OutputHasOtherNames(const std::string& outputName, std::uint64_t names) override;
    // "ProgA.eww:12: project = NAME.ewp", the line as the output would hold it.
    void InsertionStarts(const std::string& templateName, std::uint64_t lineNumber) override;
    // A character cut between two parts of a long line is held back until
    // its last byte comes, so that it is shown as the output holds it.
    void InsertionPart(std::string_view bytes) override;
    void InsertionEnds() override;
    // Straight into the buffer, each line escaped as one piece as its end
    // is looked for.
    std::uint64_t InsertedLines(const std::string& templateName, std::uint64_t number, std::string_view lines,
                                std::span<const char* const> names, std::size_t nameSize) override;

private:
    static constexpr std::size_t kBufferSize = 64 * 1024;
    void Append(std::string_view text);
    void AppendEscaped(std::string_view bytes);
    // The template's name escaped, worked out once for each template, with
    // kPadding bytes behind it that may be read.
    static constexpr std::size_t kPadding = 16;
    void EscapeTemplate(const std::string& templateName);

    std::ostream& out_;
    std::unique_ptr<char[]> buffer_;
    std::size_t fill_ = 0;
    std::string cutCharacter_;                   // the first bytes of a character the last part ended in
    const std::string* lastTemplate_ = nullptr;  // the template named last, and escaped
    std::string escapedTemplate_;                // and kPadding bytes
    LineNumberText lineNumbers_;
};

}  // namespace varnholm::cli
