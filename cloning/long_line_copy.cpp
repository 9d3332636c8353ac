#include "long_line_copy.h"

#include <algorithm>
#include <new>

#include "in_out_error.h"

namespace varnholm {

LongLineCopy::LongLineCopy(const MarkerSearch& markers, std::string_view name, LineWriter& writer,
                           const std::string& templateName)
    : markers_(markers),
      reach_(std::max<std::size_t>(markers.LongestMarker(), 1) - 1),
      name_(name),
      writer_(writer),
      templateName_(templateName),
      best_(markers.Count())
{
}

void LongLineCopy::Add(std::string_view piece)
{
    if (inserted_) return writer_.WritePart(piece);
    try {
        waiting_.append(piece);
    } catch (const std::bad_alloc&) {
        waiting_ = std::string();
        throw ELineTooLong(templateName_);
    }
    Look(false);
}

void LongLineCopy::End()
{
    if (!inserted_) Look(true);
    writer_.EndLine();
}

void LongLineCopy::Look(bool lineEnded)
{
    const std::string_view bytes = waiting_;
    // Only where every marker fits behind is a search conclusive; at the
    // line's end, everywhere.
    const std::size_t conclusive = lineEnded ? bytes.size() : bytes.size() - std::min(bytes.size(), reach_);
    if (conclusive > settled_) {
        const MarkerSearch::Found found = markers_.FirstIn(bytes.substr(settled_), conclusive - settled_, best_);
        if (found.index < best_) {
            best_ = found.index;
            bestAt_ = settled_ + found.position;
        }
        settled_ = conclusive;
    }
    // Of the last few bytes, those that no marker still in question can
    // start at are settled too; a marker split between two pieces is not.
    while (settled_ < bytes.size() && !markers_.MayStartAt(bytes.substr(settled_), best_)) ++settled_;

    const bool found = best_ < markers_.Count();
    const std::size_t written = found ? bestAt_ : settled_;
    writer_.WritePart(bytes.substr(0, written));
    if (found && (best_ == 0 || lineEnded)) {
        writer_.WritePart(name_);
        writer_.WritePart(bytes.substr(written));
        waiting_ = std::string();
        inserted_ = true;
        return;
    }
    waiting_.erase(0, written);
    settled_ -= written;
    bestAt_ = 0;  // what waits starts with the best marker, if one is seen
}

}  // namespace varnholm
