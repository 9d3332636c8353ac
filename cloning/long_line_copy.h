// A line too long for the reader's window, copied with the name inserted
// where the whole line would have it while its pieces are still coming in.
// Nothing of the line is held beyond the piece at hand and the few bytes a
// marker split between two pieces needs, so a line of any length is copied
// in the memory of a few pieces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "let_go_bytes.h"
#include "line_files.h"
#include "line_sink.h"
#include "marker_search.h"

namespace varnholm {

// Each byte goes to the sink as soon as no later byte of the line can change
// what is written up to it: everything before the first place a marker may
// start; once the first marker of the list is seen, the name in front of it
// and the rest of the line as it comes. Only a stretch that begins with a
// marker lower in the list must wait, up to a higher marker or the line's
// end, since the name goes in front of it unless a higher one follows. That
// stretch is not held: what of it has been looked at is let go, and read
// again from the template once it is known where the name goes.
class LongLineCopy {
public:
    // `source` is the reader the pieces come from, for reading a stretch again.
    LongLineCopy(const MarkerSearch& markers, std::string_view name, LineSink& sink, LineReader& source);

    // The next piece of the line, which starts at `offset` in the template.
    void Add(std::string_view piece, std::uint64_t offset);
    // The line has ended: what still waits, with the name where it goes,
    // and the line break.
    void End();

private:
    // Searches what came in since the last look and writes what is settled.
    void Look(bool lineEnded);
    bool StretchWaits() const { return best_ < markers_.Count(); }
    // Bytes of the waiting stretch that waiting_ lets go of: kept to be
    // read again, or given at once to a sink that reads them again itself.
    void LetGo(std::string_view bytes);
    // The waiting stretch up to the end of `inHand`, its bytes of waiting_
    // from where the stretch or waiting_ starts, read again.
    void WriteStretch(std::string_view inHand);

    const MarkerSearch& markers_;
    // How far from the end of what came in a marker may still run on:
    // the longest marker's length less one.
    const std::size_t reach_;
    std::string_view name_;
    LineSink& sink_;
    LineReader& source_;
    std::string waiting_;          // bytes looked at and neither written nor let go
    std::uint64_t waitingAt_ = 0;  // where waiting_ starts in the template
    std::size_t best_;             // the first marker in the list seen so far, or markers_.Count()
    LetGoBytes letGo_;             // the stretch's bytes before waiting_, to be read again
    std::uint64_t stretchAt_ = 0;  // where the stretch starts in the template
    const bool passesStretch_;     // the sink is given the stretch as it comes
    std::uint64_t given_ = 0;      // and has been given this much of it
    std::size_t settled_ = 0;      // no marker before best_ starts before this byte of waiting_
    bool inserted_ = false;        // the name is written: the rest goes straight through
};

// Copies the line whose first piece `firstPiece` the reader has just given,
// to its end. Out of line: the copy loop runs once a line and is faster
// without it.
[[gnu::noinline]] void CopyLongLine(LineReader& reader, std::string_view firstPiece, LineSink& sink,
                                    std::string_view projectName, const MarkerSearch& markers);

}  // namespace varnholm
