#include "long_line_copy.h"

#include <algorithm>

namespace varnholm {

LongLineCopy::LongLineCopy(const MarkerSearch& markers, std::string_view name, LineSink& sink, LineReader& source)
    : markers_(markers),
      reach_(std::max<std::size_t>(markers.LongestMarker(), 1) - 1),
      name_(name),
      sink_(sink),
      source_(source),
      best_(markers.Count()),
      passesStretch_(sink.ReadsHeadAgain())
{
}

void LongLineCopy::Add(std::string_view piece, std::uint64_t offset)
{
    if (inserted_) return sink_.WritePart(piece);
    if (waiting_.empty()) waitingAt_ = offset;
    waiting_.append(piece);
    Look(false);
}

void LongLineCopy::End()
{
    if (!inserted_) Look(true);
    sink_.EndLine();
}

void LongLineCopy::LetGo(std::string_view bytes)
{
    if (!passesStretch_) return letGo_.LetGo(bytes);
    sink_.WritePart(bytes);
    given_ += bytes.size();
}

void LongLineCopy::WriteStretch(std::string_view inHand)
{
    if (passesStretch_) return sink_.WritePart(inHand);
    // Read again whole, from its start, as the bytes in hand end it.
    letGo_.LetGo(inHand);
    letGo_.GiveBack(source_, waitingAt_ + static_cast<std::uint64_t>(inHand.end() - waiting_.data()),
                    [this](std::string_view bytes) { sink_.WritePart(bytes); });
}

void LongLineCopy::Look(bool lineEnded)
{
    const std::string_view bytes = waiting_;
    // Only where every marker fits behind is a search conclusive; at the
    // line's end, everywhere.
    const std::size_t conclusive = lineEnded ? bytes.size() : bytes.size() - std::min(bytes.size(), reach_);
    // Where the waiting stretch starts among the bytes, if it does.
    std::size_t stretchFrom = 0;
    if (conclusive > settled_) {
        const MarkerSearch::Found found = markers_.FirstIn(bytes.substr(settled_), conclusive - settled_, best_);
        if (found.index < best_) {
            // What stands before a higher marker goes out as it is: a
            // stretch that waited, and what is here.
            const std::size_t at = settled_ + found.position;
            if (StretchWaits()) {
                WriteStretch(bytes.substr(0, at));
            } else {
                sink_.WritePart(bytes.substr(0, at));
            }
            best_ = found.index;
            stretchAt_ = waitingAt_ + at;
            given_ = 0;
            if (best_ == 0) {
                sink_.WriteName(name_, stretchAt_, 0);
                sink_.WritePart(bytes.substr(at));
                waiting_ = std::string();
                inserted_ = true;
                return;
            }
            stretchFrom = at;
        }
        settled_ = conclusive;
    }
    // Of the last few bytes, those that no marker still in question can
    // start at are settled too; a marker split between two pieces is not.
    while (settled_ < bytes.size() && !markers_.MayStartAt(bytes.substr(settled_), best_)) ++settled_;

    if (!StretchWaits()) {
        sink_.WritePart(bytes.substr(0, settled_));
    } else if (lineEnded) {
        // No higher marker came: the name goes in front of the lower one.
        sink_.WriteName(name_, stretchAt_, given_);
        WriteStretch(bytes.substr(stretchFrom));
        waiting_ = std::string();
        inserted_ = true;
        return;
    } else {
        LetGo(bytes.substr(stretchFrom, settled_ - stretchFrom));
    }
    // What is settled is written, or let go as part of the stretch.
    waiting_.erase(0, settled_);
    waitingAt_ += settled_;
    settled_ = 0;
}

void CopyLongLine(LineReader& reader, std::string_view firstPiece, LineSink& sink, std::string_view projectName,
                  const MarkerSearch& markers)
{
    LongLineCopy line(markers, projectName, sink, reader);
    line.Add(firstPiece, reader.OffsetOf(firstPiece.data()));
    while (reader.LineGoesOn()) {
        const std::string_view piece = reader.ReadNextPiece();
        line.Add(piece, reader.OffsetOf(piece.data()));
    }
    line.End();
}

}  // namespace varnholm
