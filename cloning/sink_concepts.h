// What the copy loop asks of where it sends a template's lines: a run's
// sink (the output) and a preview's (the listener) each answer it, and each
// is checked against it where it is defined, so that a change to one that
// the loop does not expect fails to build there, not somewhere in the loop.
#pragma once

#include <concepts>
#include <string_view>

#include "line_sink.h"

namespace varnholm {

// A line too long for the reader's window goes through the LineSink's
// calls, in pieces; a whole line through WriteLine, once a line and so not
// virtual: as it stands, or as head, name and tail.
template <typename Sink>
concept CopySink = std::derived_from<Sink, LineSink> && requires(Sink sink, std::string_view bytes)
{
    sink.WriteLine(bytes);
    sink.WriteLine(bytes, bytes, bytes);
};

// A sink that also takes a load's lines at once, the copy of whole lines':
// Whole() gives what takes them. There is one such type, so that the loop
// is built once for each instruction set, for a run and a preview alike.
template <typename Sink>
concept TakesWholeLoads = CopySink<Sink> && requires(Sink sink)
{
    {
        sink.Whole()
        } -> std::same_as<WholeLines>;
};

}  // namespace varnholm
