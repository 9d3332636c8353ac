// Windows: what the command line prints reaches a console as the characters
// it means. A console shows characters, not the bytes of a code page: bytes
// written to it are read in its own code page (the OEM one, 850 or 437 on a
// Western system, not the 1252 of the program's text), and under Wine reach
// the terminal as wrong characters. To a pipe or a file the bytes go as they
// are, in the code page, as before.
#pragma once

namespace varnholm::cli {

// Sends standard output and standard error, wherever each is a console,
// through the console's own wide-character output. Nothing where neither
// is. Windows only: elsewhere text is bytes, and a terminal takes them so.
void PrintCharactersToConsoles();

}  // namespace varnholm::cli
