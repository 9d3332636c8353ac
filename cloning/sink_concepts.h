// What the copy loop asks of where it sends a template's lines: a run's
// sink (the output) and a preview's (the listener) each answer it, and each
// is checked against it where it is defined, so that a change to one that
// the loop does not expect fails to build there, not somewhere in the loop.
#pragma once

#include <concepts>
#include <cstddef>
#include <string_view>

#include "line_sink.h"

namespace varnholm {

// Takes the lines of one load of the reader as the copy of whole lines
// finds them: Begin(text, size, endsFrom) with the unread bytes, of which
// none before `endsFrom` ends a line, and false when it cannot take their
// lines (the copy of single lines then writes them); then, in the order of
// the bytes, NameAt(position) and LineFeedAfter(at) where those go, each
// once the line it is in has ended among the bytes read; and LinesTo(end)
// for every line up to `end`, before the next load is read. Every index
// counts from `text`, which may be read past `size` by the window's slack.
template <typename Out>
concept WholeLinesOut = std::copy_constructible<Out> && requires(Out out, const char* text, std::size_t at)
{
    {
        out.Begin(text, at, at)
        } -> std::same_as<bool>;
    out.NameAt(at);
    out.LineFeedAfter(at);
    out.LinesTo(at);
};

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
