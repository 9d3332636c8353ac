// The texts both windows derive, whatever toolkit draws them: the
// application's title and what the error box says. Strings are bytes in the
// system's narrow encoding (the ANSI code page on Windows, the locale's
// encoding elsewhere), never transcoded here.
#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace varnholm::shell {

// The title from the executable's path: the file name without its
// directory, cut before its first ".", every letter after the first in lower
// case (C:\Tools\CLONER.EXE gives Cloner, my.tool.exe gives my). Letters are
// those of the C library's current locale, so set it from the environment
// before calling this.
std::string ApplicationTitle(std::string_view executablePath);

// The same from a path in UTF-16, as Windows' wide calls give it, so that
// the title keeps characters no code page holds. `lower` turns a run of
// characters to lower case by the system's own rules.
std::u16string ApplicationTitle(std::u16string_view executablePath, std::u16string (*lower)(std::u16string_view));

// The message with a full stop added when it is not empty and its last
// character sorts after "." ("File not found" becomes "File not found.").
std::string ErrorBoxText(std::string_view message);

// What an exception says: what() of a standard exception, a fixed text for
// anything else thrown.
std::string ExceptionMessage(std::exception_ptr exception);

// The line under the message that says where it happened, for a user who
// started the window from a menu or a file manager and cannot tell: the file
// a failed file operation names, if any, and the folder the window works in.
// "ProgA.eww, in the folder /home/ann/work", or "In the folder ..." alone.
std::string WhereLine(std::string_view file, std::string_view folder);

// The error box's whole text for an exception: ErrorBoxText of its message
// as the first line, the box's main text, and WhereLine, with the working
// folder, as the second (left out where the folder cannot be told).
std::string ErrorBoxText(std::exception_ptr exception);

}  // namespace varnholm::shell
