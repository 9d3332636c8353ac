// The lines that lie whole in the reader's window, copied together: one
// pass over each load finds the lines' ends and the places a marker can
// start, and a run of lines that need no name and end in CR LF already is
// written as it stands, with no work once a line. Real templates are such
// lines, with a marker on some of them.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "line_files.h"
#include "marker_search.h"

namespace varnholm {

#if defined(__SSE2__)
// Copies every line that ends, line break included, among the reader's
// unread bytes, reading load after load while the line after them fits in
// the window; returns with the reader at the start of a line that does not
// (a line longer than the window, the last line, or one that meets a Ctrl-Z),
// or at the end. A line whose CR is the last unread byte waits for the
// next load, as the byte after it may be its LF.
//
// Sink: as for CopyLines, and Lines(bytes, count), for `count` whole lines
// to be written as they stand. A sink with LinesThenName(bytes) takes the
// name of a line that ends in CR LF that way, behind the bytes as they stand
// up to it, which saves copying the line in three parts; it counts no lines,
// and may read the window past the bytes it is given.
template <typename Sink>
inline constexpr bool WritesNamesAmidLines = requires(Sink& sink)
{
    sink.LinesThenName(std::string_view());
};

template <typename Sink>
void CopyWholeLines(LineReader& reader, Sink& sink, std::string_view projectName, const MarkerSearch& markers)
{
    const MarkerSearch::BlockScan scan = markers.Scan();
    const std::size_t none = markers.Count();
    // The marker found so far in the line being scanned, and where, counted
    // from the reader's position as every index here is.
    MarkerSearch::Found found{none, 0};
    std::size_t scanned = 0;  // where this load's scan starts
    for (;;) {
        const std::string_view unread = reader.Unread();
        const char* const text = unread.data();
        const std::size_t size = unread.size();
        std::size_t lineStart = 0;    // where the line being scanned starts
        std::size_t asTheyStand = 0;  // the first byte of lines that go out as they stand
        std::size_t unchanged = 0;    // how many lines those are
        for (std::size_t block = scanned; block < size;) {
            // Blocks of 64 bytes, and of 16 for the last few.
            const std::size_t left = size - block;
            const bool wide = left >= MarkerSearch::BlockScan::kWide;
            std::uint64_t hits = wide ? scan.Hits(text + block) : scan.NarrowHits(text + block);
            const std::size_t width = wide ? MarkerSearch::BlockScan::kWide : MarkerSearch::BlockScan::kNarrow;
            if (left < width) hits &= (std::uint64_t{1} << left) - 1;
            for (; hits != 0; hits &= hits - 1) {
                const std::size_t at = block + static_cast<std::size_t>(std::countr_zero(hits));
                if (text[at] != kCarriageReturn) {
                    // A marker that would run past the unread bytes is looked
                    // at again with the next load.
                    if (found.index > 0 && at + 4 <= size) scan.LookAt(text + at, at, found);
                    continue;
                }
                if (at + 1 == size) goto scannedAll;
                const bool crLf = text[at + 1] == kLineFeed;
                const std::size_t next = at + 1 + crLf;
                if (found.index == none && crLf) {
                    ++unchanged;
                } else if (WritesNamesAmidLines<Sink> && found.index != none && crLf) {
                    // The line's tail and its CR LF go out with the lines after it.
                    if constexpr (WritesNamesAmidLines<Sink>) {
                        sink.LinesThenName({text + asTheyStand, found.position - asTheyStand});
                    }
                    asTheyStand = found.position;
                } else {
                    sink.Lines({text + asTheyStand, lineStart - asTheyStand}, unchanged);
                    const std::string_view line(text + lineStart, at - lineStart);
                    if (found.index == none) {
                        sink.WriteLine(line);
                    } else {
                        const std::size_t name = found.position - lineStart;
                        sink.WriteLine({line.data(), name}, projectName, {line.data() + name, line.size() - name});
                    }
                    asTheyStand = next;
                    unchanged = 0;
                }
                lineStart = next;
                found = {none, 0};
            }
            block += width;
        }
    scannedAll:
        sink.Lines({text + asTheyStand, lineStart - asTheyStand}, unchanged);
        reader.Skip(lineStart);
        // The last three bytes are scanned again: a marker may start there
        // and run into the next load, and the bytes after them are not read yet.
        scanned = size >= lineStart + 3 ? size - 3 - lineStart : 0;
        if (found.index != none) found.position -= lineStart;
        if (size == lineStart || !reader.ReadOnBehind()) return;
    }
}
#endif

}  // namespace varnholm
