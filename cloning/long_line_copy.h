// A line too long for the reader's window, copied with the name inserted
// where the whole line would have it while its pieces are still coming in,
// so that a line of any length needs no more memory than a few pieces.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "line_files.h"
#include "marker_search.h"

namespace varnholm {

// Each byte goes to the writer as soon as no later byte of the line can
// change what is written up to it: everything before the first place a
// marker may start; once the first marker of the list is seen, the name in
// front of it and the rest of the line as it comes. Only a stretch that
// begins with a marker lower in the list must wait, up to a higher marker
// or the line's end, since the name goes in front of it unless a higher
// one follows; that stretch is held in memory, as long as it is.
class LongLineCopy {
public:
    // templateName is for the error when the stretch that waits is too
    // long for the memory that can be had.
    LongLineCopy(const MarkerSearch& markers, std::string_view name, LineWriter& writer,
                 const std::string& templateName);

    // The next piece of the line.
    void Add(std::string_view piece);
    // The line has ended: what still waits, with the name where it goes,
    // and the line break.
    void End();

private:
    // Searches what came in since the last look and writes what is settled.
    void Look(bool lineEnded);

    const MarkerSearch& markers_;
    // How far from the end of what came in a marker may still run on:
    // the longest marker's length less one.
    const std::size_t reach_;
    std::string_view name_;
    LineWriter& writer_;
    const std::string& templateName_;
    std::string waiting_;      // bytes read and not yet written
    std::size_t best_;         // the first marker in the list seen so far, or markers_.Count()
    std::size_t bestAt_ = 0;   // where in waiting_ it starts
    std::size_t settled_ = 0;  // no marker before best_ starts before this byte of waiting_
    bool inserted_ = false;    // the name is written: the rest goes straight through
};

}  // namespace varnholm
