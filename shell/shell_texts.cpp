#include "shell_texts.h"

#include <climits>
#include <cwchar>
#include <cwctype>
#include <filesystem>
#include <system_error>

#include "in_out_error.h"

namespace varnholm::shell {
namespace {

// Lower-cases one multibyte string character by character in the current
// locale; a byte sequence the locale cannot decode stays as it is, so a title
// is never lost to an odd name.
std::string LowerCase(std::string_view text)
{
    std::string lowered;
    std::mbstate_t in{};
    std::size_t at = 0;
    while (at < text.size()) {
        wchar_t wide = 0;
        const std::size_t used = std::mbrtowc(&wide, text.data() + at, text.size() - at, &in);
        if (used == 0 || used > text.size() - at) {  // NUL, or an invalid or cut-off sequence
            lowered += text[at++];
            in = std::mbstate_t{};
            continue;
        }
        char out[MB_LEN_MAX];
        std::mbstate_t back{};
        const std::size_t written =
            std::wcrtomb(out, static_cast<wchar_t>(std::towlower(static_cast<std::wint_t>(wide))), &back);
        if (written == static_cast<std::size_t>(-1)) {
            lowered.append(text.substr(at, used));
        } else {
            lowered.append(out, written);
        }
        at += used;
    }
    return lowered;
}

// The length in bytes of the character at the start of text, at least 1.
std::size_t CharacterLength(std::string_view text)
{
    std::mbstate_t state{};
    const std::size_t used = std::mbrtowc(nullptr, text.data(), text.size(), &state);
    return (used == 0 || used > text.size()) ? 1 : used;
}

}  // namespace

std::string ApplicationTitle(std::string_view executablePath)
{
    // Walked character by character: in a double-byte code page (932 and
    // others) the second byte of a character can be that of a backslash.
    std::size_t nameStart = 0;
    std::size_t nameEnd = std::string_view::npos;
    for (std::size_t at = 0; at < executablePath.size();) {
        const std::size_t length = CharacterLength(executablePath.substr(at));
        const char c = executablePath[at];
        if (length == 1 && (c == '/' || c == '\\')) {
            nameStart = at + 1;
            nameEnd = std::string_view::npos;
        } else if (length == 1 && c == '.' && nameEnd == std::string_view::npos) {
            nameEnd = at;
        }
        at += length;
    }
    const std::string_view name = executablePath.substr(
        nameStart, nameEnd == std::string_view::npos ? std::string_view::npos : nameEnd - nameStart);
    if (name.empty()) return {};
    const std::size_t first = CharacterLength(name);
    return std::string(name.substr(0, first)) + LowerCase(name.substr(first));
}

std::u16string ApplicationTitle(std::u16string_view executablePath, std::u16string (*lower)(std::u16string_view))
{
    const std::size_t separator = executablePath.find_last_of(u"\\/");
    std::u16string_view name =
        separator == std::u16string_view::npos ? executablePath : executablePath.substr(separator + 1);
    name = name.substr(0, name.find(u'.'));
    if (name.empty()) return {};
    // A character beyond the first 65,536 takes two units: the first letter
    // is kept whole.
    const bool pair =
        name.size() >= 2 && name[0] >= 0xD800 && name[0] <= 0xDBFF && name[1] >= 0xDC00 && name[1] <= 0xDFFF;
    const std::size_t first = pair ? 2 : 1;
    return std::u16string(name.substr(0, first)) + lower(name.substr(first));
}

std::string ErrorBoxText(std::string_view message)
{
    std::string text(message);
    if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.')) text += '.';
    return text;
}

std::string ExceptionMessage(std::exception_ptr exception)
{
    try {
        std::rethrow_exception(exception);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Unknown error";
    }
}

std::string WhereLine(std::string_view file, std::string_view folder)
{
    if (file.empty()) return "In the folder " + std::string(folder);
    return std::string(file) + ", in the folder " + std::string(folder);
}

std::string ErrorBoxText(std::exception_ptr exception)
{
    std::string text = ErrorBoxText(ExceptionMessage(exception));
    std::string file;
    try {
        std::rethrow_exception(exception);
    } catch (const EInOutError& e) {
        file = e.FileName();
    } catch (...) {
    }
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::current_path(error);
    if (error) return text;
    try {
        // The system's narrow encoding, as every other text of the box.
        return text + "\n" + WhereLine(file, folder.string());
    } catch (const std::exception&) {
        return text;  // a folder name that encoding cannot hold
    }
}

}  // namespace varnholm::shell
