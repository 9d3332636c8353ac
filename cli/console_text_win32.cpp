#include <windows.h>

#include <algorithm>
#include <iostream>
#include <optional>
#include <streambuf>
#include <string>

#include "console_text.h"

namespace varnholm::cli {
namespace {

// A stream buffer that holds what is printed until a line ends (or the
// stream is flushed), then writes it to the console as wide characters: a
// character of a double-byte code page is never cut in two. A failed write
// fails the stream, as a failed write of bytes does.
class ConsoleBuffer : public std::streambuf {
public:
    explicit ConsoleBuffer(HANDLE console) : console_(console) {}

protected:
    int_type overflow(int_type c) override
    {
        if (traits_type::eq_int_type(c, traits_type::eof())) return sync() == 0 ? traits_type::not_eof(c) : c;
        pending_ += traits_type::to_char_type(c);
        if (c == '\n' && sync() != 0) return traits_type::eof();
        return c;
    }
    std::streamsize xsputn(const char* data, std::streamsize size) override
    {
        pending_.append(data, static_cast<std::size_t>(size));
        if (pending_.find('\n') != std::string::npos && sync() != 0) return 0;
        return size;
    }
    int sync() override
    {
        if (pending_.empty()) return 0;
        const int size = static_cast<int>(pending_.size());
        const int wideSize = ::MultiByteToWideChar(CP_ACP, 0, pending_.data(), size, nullptr, 0);
        std::wstring wide(static_cast<std::size_t>(wideSize), L'\0');
        ::MultiByteToWideChar(CP_ACP, 0, pending_.data(), size, wide.data(), wideSize);
        pending_.clear();
        // A console takes a line break as LF, as it does from a byte stream.
        for (std::size_t at = 0; at < wide.size();) {
            DWORD written = 0;
            const DWORD part = static_cast<DWORD>(std::min<std::size_t>(wide.size() - at, 8192));
            if (!::WriteConsoleW(console_, wide.data() + at, part, &written, nullptr) || written == 0) return -1;
            at += written;
        }
        return 0;
    }

private:
    HANDLE console_;
    std::string pending_;
};

void Redirect(std::ostream& stream, DWORD which)
{
    const HANDLE handle = ::GetStdHandle(which);
    DWORD mode = 0;
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr || !::GetConsoleMode(handle, &mode)) return;
    static std::optional<ConsoleBuffer> buffers[2];  // for the life of the program
    std::optional<ConsoleBuffer>& buffer = buffers[which == STD_OUTPUT_HANDLE ? 0 : 1];
    buffer.emplace(handle);
    stream.flush();
    stream.rdbuf(&*buffer);
}

}  // namespace

void PrintCharactersToConsoles()
{
    Redirect(std::cout, STD_OUTPUT_HANDLE);
    Redirect(std::cerr, STD_ERROR_HANDLE);
}

}  // namespace varnholm::cli
