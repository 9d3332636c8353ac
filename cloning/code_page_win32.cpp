#include <windows.h>

#include "code_page.h"
#include "in_out_error.h"

namespace varnholm {

std::string ToCodePageExactly(std::wstring_view text, const std::string& subject)
{
    if (text.empty()) return {};
    const UINT codePage = ::GetACP();
    // UTF-8 takes neither flag, and holds every character but a lone half of
    // a surrogate pair, which the way back below catches.
    const bool utf8 = codePage == CP_UTF8;
    const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
    BOOL usedDefault = FALSE;
    BOOL* const usedDefaultOut = utf8 ? nullptr : &usedDefault;
    const int wideLength = static_cast<int>(text.size());
    const int length =
        ::WideCharToMultiByte(codePage, flags, text.data(), wideLength, nullptr, 0, nullptr, usedDefaultOut);
    if (length <= 0 || usedDefault) throw ENotInCodePage(subject, codePage);
    std::string narrow(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(codePage, flags, text.data(), wideLength, narrow.data(), length, nullptr, usedDefaultOut);
    // Only text that comes back unchanged was held exactly.
    std::wstring back(text.size(), L'\0');
    const int backLength =
        ::MultiByteToWideChar(codePage, 0, narrow.data(), length, back.data(), static_cast<int>(back.size()));
    if (usedDefault || backLength != wideLength || std::wstring_view(back) != text)
        throw ENotInCodePage(subject, codePage);
    return narrow;
}

std::wstring FromCodePage(std::string_view text)
{
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    const int length = ::MultiByteToWideChar(CP_ACP, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
    if (length > 0) ::MultiByteToWideChar(CP_ACP, 0, text.data(), size, wide.data(), length);
    return wide;
}

}  // namespace varnholm
