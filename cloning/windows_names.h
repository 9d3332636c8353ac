// The rules by which Windows takes a name for something other than a file:
// a device (NUL, COM1, ...) or a stream inside a file (Motor:x). They are
// plain text rules, kept here apart from any system call so that every build
// can test them; only the Windows side of the file layer applies them.
#pragma once

#include <string>
#include <string_view>

namespace varnholm::windows_names {

// The device Windows opens in place of a file for this path ("NUL" for
// sub\nul.x.eww), in capitals, or empty when the path names a file. Windows
// takes the last component for a device when what stands before its first
// dot, less trailing spaces, is CON, PRN, AUX, NUL, COM0-COM9, LPT0-LPT9 (also
// with a superscript 1, 2 or 3), CONIN$ or CONOUT$, in any letter case.
std::u16string DeviceName(std::u16string_view path);

// True when a colon stands anywhere but right after a drive letter at the
// start that a separator follows (C:\work or \\?\C:\work): Windows would
// take the rest for a stream of a file, hidden from every file listing, or
// for the folder that drive was last in ("C:Motor"), or the volume itself.
bool HasMisplacedColon(std::u16string_view path);

// The longest file or folder name in the path, in UTF-16 units: Windows file
// systems take names of up to 255, whatever the whole path's length.
std::size_t LongestComponent(std::u16string_view path);
inline constexpr std::size_t kLongestName = 255;

// A link's or a junction's substitute name, in the system's own spelling
// (\??\C:\x, \??\UNC\server\share\x, \??\Volume{...}\x), as a path
// the file calls take for the same place: C:\x, \\server\share\x,
// \\?\Volume{...}\x. Any other name is left as it is.
std::u16string SubstituteNameAsPath(std::u16string_view substitute);

}  // namespace varnholm::windows_names
