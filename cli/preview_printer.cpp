#include "preview_printer.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>

#include "byte_vectors.h"
#include "line_bytes.h"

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

// The byte or character at `i` of `bytes`, one that is not printable
// ASCII, put at `out` escaped or as it is; moves `i` past it and returns the
// end of what it put there.
char* PutOther(char* out, std::string_view bytes, std::size_t& i)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::size_t plain = 1;
    const std::size_t control = ControlLength(bytes, i, plain);
    if (control == 0) {
        std::memcpy(out, bytes.data() + i, plain);
        i += plain;
        return out + plain;
    }
    for (const std::size_t end = i + control; i < end; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        *out++ = '\\';
        *out++ = 'x';
        *out++ = kHex[byte >> 4];
        *out++ = kHex[byte & 0xf];
    }
    return out;
}

// Whether each of the kPast bytes at `at` is printable ASCII, a bit each.
// Printable ASCII is 32 to 126: one more, as a signed byte, is above 32
// (127 becomes -128, and 128 and above stay below 1).
constexpr std::size_t kPast = vectors::Baseline::kWidth;
std::uint32_t PrintableAt(const char* at)
{
    using Vectors = vectors::Baseline;
    return Vectors::Mask(Vectors::Greater(Vectors::Add(Vectors::Load(at), Vectors::Splat(1)), Vectors::Splat(0x20)));
}

// Puts the bytes, escaped, at `out`, which has room for four times as
// many, and returns the end of what it put there: two vectors of bytes at a
// time while they are left (a long line is mostly long printable runs), then
// one, the bytes behind the printable ones moved along too; the last few one
// by one.
char* EscapeInto(char* out, std::string_view bytes)
{
    const char* const data = bytes.data();
    const std::size_t size = bytes.size();
    std::size_t i = 0;
    while (i + 2 * kPast <= size) {
        const std::uint32_t printable = PrintableAt(data + i) | PrintableAt(data + i + kPast) << kPast;
        const auto run = static_cast<std::size_t>(std::countr_one(printable));
        std::memcpy(out, data + i, 2 * kPast);
        out += run;
        i += run;
        if (run < 2 * kPast) out = PutOther(out, bytes, i);
    }
    while (i + kPast <= size) {
        const auto run = static_cast<std::size_t>(std::countr_one(PrintableAt(data + i)));
        std::memcpy(out, data + i, kPast);
        out += run;
        i += run;
        if (run < kPast) out = PutOther(out, bytes, i);
    }
    while (i < size) {
        while (i < size && static_cast<unsigned char>(data[i] - 0x20) < 0x5f) *out++ = data[i++];
        if (i < size) out = PutOther(out, bytes, i);
    }
    return out;
}

// The same for the line that starts at `in` in a preview's buffer, as far
// as its CR, which is the first at or after `from` (`from` on, the name is
// behind, which may hold a CR itself), or a CR before `from`, which ends a
// line without the name; `end` is set to the CR. The bytes may be read, and
// `out` written, a vector past the CR: a vector at a time, moved on whole
// where all its bytes are printable, as nearly every vector of a line is.
static_assert(PreviewListener::kInsertionReadPast >= kPast);
char* EscapeToLineEnd(char* out, const char* in, const char* name, const char* from, const char*& end)
{
    for (;;) {
        const std::uint32_t printable = PrintableAt(in);
        std::memcpy(out, in, kPast);
        if (printable == (std::uint32_t{1} << kPast) - 1) {
            out += kPast;
            in += kPast;
            continue;
        }
        const auto run = static_cast<std::size_t>(std::countr_one(printable));
        out += run;
        in += run;
        if (*in == kCarriageReturn && (in < name || in >= from)) {
            end = in;
            return out;
        }
        // No character goes on past a CR: four bytes are enough to tell it.
        std::size_t i = 0;
        out = PutOther(out, {in, 4}, i);
        in += i;
    }
}

}  // namespace

void AppendEscaped(std::string& out, std::string_view bytes)
{
    const std::size_t before = out.size();
    out.resize(before + 4 * bytes.size());
    out.resize(static_cast<std::size_t>(EscapeInto(out.data() + before, bytes) - out.data()));
}

void WriteEscaped(std::ostream& out, std::string_view bytes)
{
    std::string escaped;
    AppendEscaped(escaped, bytes);
    out.write(escaped.data(), static_cast<std::streamsize>(escaped.size()));
}

PreviewPrinter::~PreviewPrinter() { Flush(); }

void PreviewPrinter::Flush()
{
    out_.write(buffer_.get(), static_cast<std::streamsize>(fill_));
    fill_ = 0;
}

void PreviewPrinter::Append(std::string_view text)
{
    if (fill_ + text.size() > kBufferSize) Flush();
    if (text.size() > kBufferSize) {
        out_.write(text.data(), static_cast<std::streamsize>(text.size()));
        return;
    }
    std::memcpy(buffer_.get() + fill_, text.data(), text.size());
    fill_ += text.size();
}

void PreviewPrinter::AppendEscaped(std::string_view bytes)
{
    // In parts that fit the buffer escaped, each ending between characters
    // (a name may be longer than the buffer).
    while (!bytes.empty()) {
        std::size_t part = std::min(bytes.size(), kBufferSize / 4);
        if (part < bytes.size()) {
            while (part > 1 && (static_cast<unsigned char>(bytes[part]) & 0xc0) == 0x80) --part;
        }
        if (fill_ + 4 * part > kBufferSize) Flush();
        fill_ = static_cast<std::size_t>(EscapeInto(buffer_.get() + fill_, bytes.substr(0, part)) - buffer_.get());
        bytes.remove_prefix(part);
    }
}

void PreviewPrinter::Output(const std::string& outputName, const std::string& templateName, bool replaces)
{
    Append(replaces ? "would replace " : "would create ");
    AppendEscaped(outputName);
    Append(" from ");
    AppendEscaped(templateName);
    Append("\n");
}

void PreviewPrinter::OutputHasOtherNames(const std::string& outputName, std::uint64_t names)
{
    AppendEscaped(outputName);
    Append(" has " + std::to_string(names) + " names: the file changes under every one\n");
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
        AppendEscaped(cutCharacter_);
        cutCharacter_.clear();
    }
    // A part that ends in ASCII, as nearly every one does, cuts no character.
    const std::size_t cut =
        bytes.empty() || static_cast<unsigned char>(bytes.back()) < 0x80 ? 0 : CutCharacterAtEnd(bytes);
    AppendEscaped(bytes.substr(0, bytes.size() - cut));
    if (cut != 0) cutCharacter_.assign(bytes.substr(bytes.size() - cut));
}

void PreviewPrinter::InsertionEnds()
{
    if (!cutCharacter_.empty()) {
        AppendEscaped(cutCharacter_);
        cutCharacter_.clear();
    }
    Append("\n");
}

void PreviewPrinter::EscapeTemplate(const std::string& templateName)
{
    lastTemplate_ = &templateName;
    escapedTemplate_.clear();
    cli::AppendEscaped(escapedTemplate_, templateName);
    escapedTemplate_.append(kPadding, '\0');
}

void PreviewPrinter::InsertionStarts(const std::string& templateName, std::uint64_t lineNumber)
{
    char number[24] = {':'};
    char* const end = std::to_chars(number + 1, number + sizeof number - 2, lineNumber).ptr;
    end[0] = ':';
    end[1] = ' ';
    if (&templateName != lastTemplate_) EscapeTemplate(templateName);
    Append({escapedTemplate_.data(), escapedTemplate_.size() - kPadding});
    Append({number, static_cast<std::size_t>(end + 2 - number)});
}

std::string_view LineNumberText::Carry(std::uint64_t number)
{
    if (number < last_ || number - last_ > kMostAdded) {
        size_ = static_cast<std::size_t>(std::to_chars(digits_, digits_ + kDigits, number).ptr - digits_);
    } else {
        std::uint64_t carry = number - last_;
        for (std::size_t at = size_; carry != 0 && at > 0; --at) {
            const std::uint64_t digit = static_cast<std::uint64_t>(digits_[at - 1] - '0') + carry;
            digits_[at - 1] = static_cast<char>('0' + digit % 10);
            carry = digit / 10;
        }
        // What is carried past the first digit goes in front of it.
        for (; carry != 0; carry /= 10) {
            std::memmove(digits_ + 1, digits_, size_++);
            digits_[0] = static_cast<char>('0' + carry % 10);
        }
    }
    last_ = number;
    return {digits_, size_};
}

std::uint64_t PreviewPrinter::InsertedLines(const std::string& templateName, std::uint64_t number,
                                            std::string_view lines, std::span<const char* const> names,
                                            std::size_t nameSize)
{
    if (&templateName != lastTemplate_) EscapeTemplate(templateName);
    const std::size_t prefix = escapedTemplate_.size() - kPadding;
    // The template's name, its padding, the number, the longest line, and
    // what the escape may write past it.
    const std::size_t most =
        prefix + kPadding + LineNumberText::kDigits + 4 + 4 * (PreviewListener::kLongestWholeLine + nameSize) + kPast;
    if (most > kBufferSize) return PreviewListener::InsertedLines(templateName, number, lines, names, nameSize);
    const char* at = lines.data();
    for (const char* const name : names) {
        // The lines before the name's, as far as a few vectors before it,
        // are counted; from there each line is escaped as if it were the
        // name's, and forgotten where it ends before the name. Where a name
        // goes in on most lines, its line is nearly always the next.
        static constexpr std::ptrdiff_t kNear = 4 * kPast;
        if (name - at > kNear) number += CountLines(at, name - kNear, at);
        for (;;) {
            if (fill_ + most > kBufferSize) Flush();
            char* const begin = buffer_.get() + fill_;
            char* out = begin;
            // The template's name in one move where it is as short as they are.
            if (prefix <= kPadding) {
                std::memcpy(out, escapedTemplate_.data(), kPadding);
            } else {
                std::memcpy(out, escapedTemplate_.data(), prefix);
            }
            out += prefix;
            *out++ = ':';
            const std::string_view digits = lineNumbers_.Of(number);
            std::memcpy(out, digits.data(), LineNumberText::kDigits);
            out += digits.size();
            *out++ = ':';
            *out++ = ' ';
            const char* end = nullptr;
            out = EscapeToLineEnd(out, at, name, name + nameSize, end);
            ++number;
            at = end + 2;
            if (end < name) continue;
            *out++ = '\n';
            fill_ = static_cast<std::size_t>(out - buffer_.get());
            break;
        }
    }
    return number + CountLines(at, lines.data() + lines.size(), at);
}

}  // namespace varnholm::cli
