#include "windows_names.h"

#include <array>

namespace varnholm::windows_names {
namespace {

constexpr char16_t kSuperscriptOne = u'\u00B9';
constexpr char16_t kSuperscriptTwo = u'\u00B2';
constexpr char16_t kSuperscriptThree = u'\u00B3';

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

char16_t AsciiUpper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c; }

// Length of a drive prefix the path starts with ("C:" or "\\?\C:"), or 0.
std::size_t DrivePrefixLength(std::u16string_view path)
{
    // The long-path form hands the rest to the system untouched.
    for (const std::u16string_view prefix : {std::u16string_view(u"\\\\?\\"), std::u16string_view(u"\\\\.\\")}) {
        if (path.substr(0, prefix.size()) == prefix) {
            const std::u16string_view rest = path.substr(prefix.size());
            return rest.size() >= 2 && IsAsciiLetter(rest[0]) && rest[1] == u':' ? prefix.size() + 2 : 0;
        }
    }
    return path.size() >= 2 && IsAsciiLetter(path[0]) && path[1] == u':' ? 2 : 0;
}

bool EqualsIgnoringAsciiCase(std::u16string_view text, std::u16string_view upper)
{
    if (text.size() != upper.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (AsciiUpper(text[i]) != upper[i]) return false;
    }
    return true;
}

bool IsPortDigit(char16_t c)
{
    return (c >= u'0' && c <= u'9') || c == kSuperscriptOne || c == kSuperscriptTwo || c == kSuperscriptThree;
}

}  // namespace

std::u16string DeviceName(std::u16string_view path)
{
    std::size_t start = DrivePrefixLength(path);
    for (std::size_t i = start; i < path.size(); ++i) {
        if (IsSeparator(path[i])) start = i + 1;
    }
    std::u16string_view base = path.substr(start);
    base = base.substr(0, base.find(u'.'));
    // A stream or a device's own colon ends the name as well ("CON:").
    base = base.substr(0, base.find(u':'));
    while (!base.empty() && base.back() == u' ') base.remove_suffix(1);

    static constexpr std::array<std::u16string_view, 6> kNames = {u"CON", u"PRN",    u"AUX",
                                                                  u"NUL", u"CONIN$", u"CONOUT$"};
    for (const std::u16string_view name : kNames) {
        if (EqualsIgnoringAsciiCase(base, name)) return std::u16string(name);
    }
    if (base.size() == 4 && IsPortDigit(base[3]) &&
        (EqualsIgnoringAsciiCase(base.substr(0, 3), u"COM") || EqualsIgnoringAsciiCase(base.substr(0, 3), u"LPT"))) {
        std::u16string device(base);
        for (char16_t& c : device) c = AsciiUpper(c);
        return device;
    }
    return {};
}

std::size_t LongestComponent(std::u16string_view path)
{
    std::size_t longest = 0;
    std::size_t length = 0;
    for (const char16_t c : path) {
        length = IsSeparator(c) ? 0 : length + 1;
        if (length > longest) longest = length;
    }
    return longest;
}

bool HasMisplacedColon(std::u16string_view path)
{
    const std::size_t drive = DrivePrefixLength(path);
    // Without a separator after it, a drive letter names the folder that
    // drive was last in, which the user never sees: "C:Motor" may write to
    // C:\.
    if (drive > 0 && (drive == path.size() || !IsSeparator(path[drive]))) return true;
    return path.find(u':', drive) != std::u16string_view::npos;
}

std::u16string SubstituteNameAsPath(std::u16string_view substitute)
{
    constexpr std::u16string_view kObjectPrefix = u"\\??\\";
    if (!substitute.starts_with(kObjectPrefix)) return std::u16string(substitute);
    const std::u16string_view rest = substitute.substr(kObjectPrefix.size());
    // A share: the UNC path it stands for.
    constexpr std::u16string_view kUnc = u"UNC\\";
    if (rest.size() > kUnc.size() && EqualsIgnoringAsciiCase(rest.substr(0, kUnc.size()), kUnc)) {
        return u"\\\\" + std::u16string(rest.substr(kUnc.size()));
    }
    // A drive letter and its colon: the plain path.
    if (rest.size() >= 2 && rest[1] == u':' && IsAsciiLetter(rest[0])) return std::u16string(rest);
    // A volume by its name, or any other object: as a path that reaches it.
    return u"\\\\?\\" + std::u16string(rest);
}

}  // namespace varnholm::windows_names
