#include "preview_printer.h"

namespace varnholm::cli {

namespace {

#ifndef _WIN32
bool IsContinuation(std::string_view bytes, std::size_t at)
{
    return at < bytes.size() && (static_cast<unsigned char>(bytes[at]) & 0xc0) == 0x80;
}

// How many bytes the UTF-8 character at `at` takes, or 0 where none starts
// there: a stray continuation byte, a lead byte no character has, or a
// sequence cut short, too long for its character or beyond Unicode.
std::size_t Utf8Length(std::string_view bytes, std::size_t at)
{
    const auto lead = static_cast<unsigned char>(bytes[at]);
    std::size_t length = 0;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
    } else {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (!IsContinuation(bytes, at + i)) return 0;
    }
    const auto second = static_cast<unsigned char>(bytes[at + 1]);
    if ((lead == 0xe0 && second < 0xa0) || (lead == 0xf0 && second < 0x90) || (lead == 0xf4 && second > 0x8f)) {
        return 0;
    }
    return length;
}
#endif

// How many bytes at `at` a terminal would take for a control: C0 and DEL,
// and (where text is UTF-8, not a Windows code page, whose bytes 128 to 159
// are letters) the C1 controls, as UTF-8 characters or as raw bytes outside
// any character, which a terminal reading 8-bit controls obeys. 0 for a
// byte that is shown as it is; `plain` tells how many such follow as one.
std::size_t ControlLength(std::string_view bytes, std::size_t at, std::size_t& plain)
{
    const auto byte = static_cast<unsigned char>(bytes[at]);
    plain = 1;
    if (byte < 0x20 || byte == 0x7f) return 1;
#ifndef _WIN32
    if (byte >= 0x80) {
        const std::size_t length = Utf8Length(bytes, at);
        if (length == 2 && byte == 0xc2 && static_cast<unsigned char>(bytes[at + 1]) < 0xa0) return 2;
        if (length == 0 && byte < 0xa0) return 1;
        plain = length == 0 ? 1 : length;
    }
#endif
    return 0;
}

// How many bytes at the end of `bytes` begin a UTF-8 character that goes
// on beyond them: 0 to 3. Always 0 where text is in a Windows code page.
std::size_t CutCharacterAtEnd(std::string_view bytes)
{
#ifndef _WIN32
    for (std::size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
        const auto byte = static_cast<unsigned char>(bytes[bytes.size() - back]);
        if ((byte & 0xc0) == 0x80) continue;
        const std::size_t length = byte >= 0xf0 ? 4 : byte >= 0xe0 ? 3 : byte >= 0xc2 ? 2 : 1;
        return byte <= 0xf4 && length > back ? back : 0;
    }
#endif
    (void)bytes;
    return 0;
}

}  // namespace

void WriteEscaped(std::ostream& out, std::string_view bytes)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::size_t plainFrom = 0;
    for (std::size_t i = 0; i < bytes.size();) {
        std::size_t plain = 1;
        const std::size_t control = ControlLength(bytes, i, plain);
        if (control == 0) {
            i += plain;
            continue;
        }
        out.write(bytes.data() + plainFrom, static_cast<std::streamsize>(i - plainFrom));
        for (std::size_t end = i + control; i < end; ++i) {
            const auto byte = static_cast<unsigned char>(bytes[i]);
            const char escaped[] = {'\\', 'x', kHex[byte >> 4], kHex[byte & 0xf]};
            out.write(escaped, sizeof escaped);
        }
        plainFrom = i;
    }
    out.write(bytes.data() + plainFrom, static_cast<std::streamsize>(bytes.size() - plainFrom));
}

void PreviewPrinter::Output(const std::string& outputName, const std::string& templateName, bool replaces)
{
    out_ << (replaces ? "would replace " : "would create ");
    WriteEscaped(out_, outputName);
    out_ << " from ";
    WriteEscaped(out_, templateName);
    out_ << '\n';
}

void PreviewPrinter::OutputHasOtherNames(const std::string& outputName, std::uint64_t names)
{
    WriteEscaped(out_, outputName);
    out_ << " has " << names << " names: the file changes under every one\n";
}

void PreviewPrinter::InsertionPart(std::string_view bytes)
{
    if (!cutCharacter_.empty()) {
        // Its continuation bytes, as far as this part has them.
        std::size_t more = 0;
        while (more < bytes.size() && cutCharacter_.size() + more < 4 &&
               (static_cast<unsigned char>(bytes[more]) & 0xc0) == 0x80) {
            ++more;
        }
        cutCharacter_.append(bytes.substr(0, more));
        bytes.remove_prefix(more);
        if (bytes.empty() && CutCharacterAtEnd(cutCharacter_) == cutCharacter_.size()) return;
        WriteEscaped(out_, cutCharacter_);
        cutCharacter_.clear();
    }
    const std::size_t cut = CutCharacterAtEnd(bytes);
    WriteEscaped(out_, bytes.substr(0, bytes.size() - cut));
    cutCharacter_.assign(bytes.substr(bytes.size() - cut));
}

void PreviewPrinter::InsertionEnds()
{
    WriteEscaped(out_, cutCharacter_);
    cutCharacter_.clear();
    out_ << '\n';
}

void PreviewPrinter::InsertionStarts(const std::string& templateName, std::uint64_t lineNumber)
{
    WriteEscaped(out_, templateName);
    out_ << ':' << lineNumber << ": ";
}

}  // namespace varnholm::cli
