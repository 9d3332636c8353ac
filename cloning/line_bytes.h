// The bytes the line rules name, and the sizes of the reads and writes that
// every line goes through.
#pragma once

#include <cstddef>
#include <string_view>

namespace varnholm {

inline constexpr std::size_t kLineBufferSize = 128;
// A line up to about this long is read in one piece, without being copied;
// a longer one in pieces of about this size.
inline constexpr std::size_t kLineWindowSize = 32 * kLineBufferSize;
// Room behind the window that a scan may read a block of 64 bytes into,
// and a few bytes more, and a copy of lines a load's worth, without running
// off its end: what lies there is never taken for file data.
inline constexpr std::size_t kWindowScanSlack = 144;
inline constexpr char kCarriageReturn = '\r';
inline constexpr char kLineFeed = '\n';
// The logical end of a file: nothing from it on is read.
inline constexpr char kCtrlZ = 26;
inline constexpr std::string_view kLineBreak = "\r\n";

}  // namespace varnholm
