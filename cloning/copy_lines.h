// The one copy loop, for a run and a preview alike: every line of a template
// to a sink, with the name in front of the first occurrence of the first
// marker (in list order) that the line contains.
#pragma once

#include <string_view>

#include "line_files.h"
#include "long_line_copy.h"
#include "marker_search.h"
#include "sink_concepts.h"
#include "whole_lines.h"

namespace varnholm {

// A line that lies in the reader's window whole, with the name inserted,
// without copying it. Inline in the loop: a call once a line costs more
// than it saves. The window has room to be read past any line's end.
template <CopySink Sink>
[[gnu::always_inline]] inline void WriteWithNameInserted(Sink& sink, std::string_view line,
                                                         std::string_view projectName, const MarkerSearch& markers)
{
    static_assert(kWindowScanSlack >= MarkerSearch::kReadPast);
    const std::size_t position = markers.InsertionPointReadingPast(line);
    if (position == std::string_view::npos) {
        sink.WriteLine(line);
    } else {
        sink.WriteLine(line.substr(0, position), projectName, line.substr(position));
    }
}

template <TakesWholeLoads Sink>
void CopyLines(LineReader& reader, Sink& sink, std::string_view projectName, const MarkerSearch& markers)
{
    while (!reader.AtEnd()) {
        if (markers.SearchesByBlock()) {
            CopyWholeLines(reader, sink.Whole(), markers);
            // Any line left is one the window cannot take whole.
            if (reader.Unread().empty()) continue;
        }
        const std::string_view piece = reader.ReadLinePiece();
        if (!reader.LineGoesOn()) {
            WriteWithNameInserted(sink, piece, projectName, markers);
        } else {
            CopyLongLine(reader, piece, sink, projectName, markers);
        }
    }
}

}  // namespace varnholm
