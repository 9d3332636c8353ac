// The lines that lie whole in the reader's window, copied together: one
// look at each 64 bytes finds the line ends and the few places where
// something must be done (a marker, a CR without its LF), and everything
// between those places goes out as it stands, a load at a time, with no
// work once a line. Real templates are such lines, with a marker on some.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "block_scan.h"
#include "line_files.h"
#include "line_sink.h"
#include "marker_search.h"

namespace varnholm {
namespace whole_lines {

inline std::uint64_t Below(std::size_t bit) { return (std::uint64_t{1} << bit) - 1; }
// Of bits that are not all 0; written so that the compiler makes it one instruction.
inline std::ptrdiff_t HighestBit(std::uint64_t bits) { return std::countl_zero(bits) ^ 63; }

// `out` takes the lines of each load (WholeLines says in what order).
//
// Every index here counts from the reader's position, the start of the
// first line not yet given to the sink: it moves on a load at a time,
// behind the lines that end among the bytes read.
template <typename Scanner>
[[gnu::always_inline]] inline void Copy(const Scanner& scanner, LineReader& reader, WholeLines out)
{
    constexpr std::size_t kBlock = 64;
    // A marker's four bytes, and the byte after a CR, are looked at only
    // once they are read: the last three bytes read wait for the next load.
    constexpr std::size_t kReach = 3;
    // A lane for each marker of the list (MarkerSearch::BlockScan): every
    // one beats no marker.
    constexpr std::uint32_t kEvery = (std::uint32_t{1} << MarkerSearch::kNoMarker) - 1;
    std::size_t scanned = 0;
    // The last CR before the block being looked at (between loads, before
    // `scanned`), or less than 0 for none.
    std::ptrdiff_t lastCr = -1;
    // The marker that decides where the name goes in the line being
    // scanned, as far as it has been scanned: where it starts, and the lanes
    // of the markers before it in the list, which beat it (kEvery for none).
    // Only ever a marker of the one line still open: a line that ends among
    // the bytes scanned gets its name there and then.
    std::size_t pendingAt = 0;
    std::uint32_t beaten = kEvery;
    for (;;) {
        const std::string_view unread = reader.Unread();
        const char* const text = unread.data();
        const std::size_t size = unread.size();
        // Where the sink cannot take this load's lines (lines nearly as long as
        // the window, or a name of several hundred bytes, for the room it
        // has), they are the copy of single lines', from the line still open.
        if (!out.Begin(text, size, scanned)) return;
        const auto insert = [&] {
            out.NameAt(pendingAt);
            beaten = kEvery;
        };
        // The places of `events` and the CRs of `crs`, in order, in the block
        // at `block`: each line that ends there gets its name, if it has one.
        const auto lookAt = [&](std::size_t block, std::uint64_t events, std::uint64_t crs)
            __attribute__((always_inline))
        {
            // The CR that ends the line of the pending marker and of the place
            // looked at, as a bit of the block; 64 while it lies further on.
            auto lineEnd = static_cast<std::size_t>(std::countr_zero(crs));
            const char* const bytes = text + block;
            for (; events != 0; events &= events - 1) {
                const auto bit = static_cast<std::size_t>(std::countr_zero(events));
                if (bit > lineEnd) {
                    if (beaten != kEvery) insert();
                    crs = crs >> bit << bit;
                    lineEnd = static_cast<std::size_t>(std::countr_zero(crs));
                }
                // The first of the markers here that come before the pending one in the list.
                const std::uint32_t before = scanner.MarkersAt(bytes + bit) & beaten;
                if (before != 0) {
                    beaten = (before & -before) - 1;
                    pendingAt = block + bit;
                }
            }
            if (crs != 0 && beaten != kEvery) insert();
        };
        const std::size_t limit = size > kReach ? size - kReach : 0;
        for (std::size_t block = scanned; block < limit; block += kBlock) {
            BlockMasks masks = scanner.At(text + block);
            if (block + kBlock > limit) {
                masks.events &= Below(limit - block);
                masks.lineEnds &= Below(limit - block);
            }
            if (masks.lineEnds != 0) lastCr = static_cast<std::ptrdiff_t>(block) + HighestBit(masks.lineEnds);
            // A CR with no LF after it gets one, behind the name of the line it
            // ends: the block is looked at up to each such CR in turn. A block
            // without one, nearly every block of most templates, is marked
            // likely so that GCC keeps its registers for it (bench/README.md).
            std::uint64_t lone = masks.events & masks.lineEnds;
            if (lone == 0) [[likely]] {
                lookAt(block, masks.events, masks.lineEnds);
                continue;
            }
            std::uint64_t events = masks.events & ~lone;
            std::uint64_t crs = masks.lineEnds;
            for (; lone != 0; lone &= lone - 1) {
                // The bits up to the lone CR's, its own too.
                const std::uint64_t upTo = lone ^ (lone - 1);
                lookAt(block, events & upTo, crs & upTo);
                out.LineFeedAfter(block + static_cast<std::size_t>(std::countr_zero(lone)));
                events &= ~upTo;
                crs &= ~upTo;
            }
            lookAt(block, events, crs);
        }
        // A CR among the last bytes read ends its line if the byte after it
        // is read; a marker cannot start there and be in a line that ends.
        // Two bytes in any load but the first, and mostly neither is a CR.
        scanned = std::max(limit, scanned);
        if (scanned + kReach != size || text[scanned] == kCarriageReturn || text[scanned + 1] == kCarriageReturn)
            [[unlikely]] {
            for (std::size_t at = scanned; at + 1 < size; ++at) {
                if (text[at] != kCarriageReturn) continue;
                if (beaten != kEvery) insert();
                if (text[at + 1] != kLineFeed) out.LineFeedAfter(at);
                lastCr = static_cast<std::ptrdiff_t>(at);
            }
        }
        if (lastCr >= 0) {
            // The lines that end among the bytes read go out before the next load is read.
            const std::size_t end = static_cast<std::size_t>(lastCr) + 1 + (text[lastCr + 1] == kLineFeed);
            out.LinesTo(end);
            reader.Skip(end);
            scanned = std::max(scanned, end) - end;
            lastCr = -1;
            pendingAt -= end;
        }
        // A line longer than the window, the last line, or one that meets a
        // Ctrl-Z is left, from its start, to the copy of single lines.
        if (!reader.ReadOnBehind(Scanner::HoldsCtrlZ)) return;
    }
}

}  // namespace whole_lines

// Copies every line that ends, line break included, among the bytes the
// reader reads, load after load, while the line after them fits in the
// window; returns with the reader at the start of a line that does not (a
// line longer than the window, the last line, or one that meets a Ctrl-Z),
// or at the end. A line's bytes go to `out` only once the byte after its
// CR is read, as the reads and writes of a copy line by line have it.
// Built once, in whole_lines.cpp, for each instruction set.
void CopyWholeLines(LineReader& reader, WholeLines out, const MarkerSearch& markers);

}  // namespace varnholm
