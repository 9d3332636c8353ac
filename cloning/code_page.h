// Windows: text the user gives as Unicode (the window's field, the wide
// command line) turned into the system's ANSI code page, in which names are
// passed to the file calls and written into the files.
#pragma once

#include <string>
#include <string_view>

namespace varnholm {

// The text in the ANSI code page, character for character. Throws
// ENotInCodePage, naming the text as `subject`, when a character has no exact counterpart there: the
// system's "best fit" would put a look-alike in its place (Ł as L, a
// full-width ＼ as a real backslash), and the files would get another name,
// or land in another folder, than the one the user typed.
std::string ToCodePageExactly(std::wstring_view text, const std::string& subject = "The project name");

// Text in the ANSI code page (a name, a message) in Unicode, for the wide
// calls; every byte of the code page has its character there.
std::wstring FromCodePage(std::string_view text);

}  // namespace varnholm
