// Where a line gets the project name: in front of the first occurrence of
// the first marker, in list order, that the line contains. This runs once a
// line, so what it needs is worked out once a phase and the search is here,
// where the copy loop can inline it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

namespace varnholm {

// A phase's markers, with what finding them needs worked out once rather
// than once a line.
class MarkerSearch {
public:
    // A marker of the list and where it starts; index == Count() for none.
    struct Found {
        std::size_t index;
        std::size_t position;
    };

    explicit MarkerSearch(std::span<const std::string_view> markers);

    std::size_t Count() const { return markers_.size(); }
    std::size_t LongestMarker() const { return longest_; }

    // Where the name goes into the line: in front of the first occurrence of
    // the first marker (in list order) the line contains; npos for none.
    // Here, as it runs once a line.
    std::size_t InsertionPoint(std::string_view line) const
    {
        return FirstIn(line, line.size(), markers_.size()).position;
    }

    // For a line that is not all there yet: of the markers before `before`
    // in the list, the first one that starts at one of the first `starts`
    // positions of `text`, and its first such start. A marker is looked for
    // only as far as `text` goes, so the caller lets `starts` cover only
    // positions that every marker fits behind, or the line's end.
    Found FirstIn(std::string_view text, std::size_t starts, std::size_t before) const
    {
        if (sharedFirstByte_ < 0) return FirstOfEach(text, starts, before);
        // Markers that all start alike (".d79", ".sim", ...) are looked for
        // in one pass over the line rather than one pass each: at every
        // candidate, the markers that come before the best one found so far.
        const char* const begin = text.data();
        const char* const end = begin + text.size();
        const char* const lastStart = begin + starts;
        Found found{before, std::string_view::npos};
        for (const char* at = begin; found.index > 0; ++at) {
            at = static_cast<const char*>(std::memchr(at, sharedFirstByte_, static_cast<std::size_t>(lastStart - at)));
            if (at == nullptr) break;
            for (std::size_t i = 0; i < found.index; ++i) {
                if (StartsWith(at, end, markers_[i])) {
                    found = {i, static_cast<std::size_t>(at - begin)};
                    break;
                }
            }
        }
        return found;
    }

    // True when a marker before `before` in the list may start where `rest`
    // starts: the marker is there whole, or `rest` ends inside it.
    bool MayStartAt(std::string_view rest, std::size_t before) const;

private:
    // The first byte at `at` is known to be the marker's first.
    static bool StartsWith(const char* at, const char* end, std::string_view marker)
    {
        if (static_cast<std::size_t>(end - at) < marker.size()) return false;
        // Markers are mostly a dot and three letters: those in one comparison.
        if (marker.size() == sizeof(std::uint32_t)) {
            std::uint32_t candidate;
            std::uint32_t wanted;
            std::memcpy(&candidate, at, sizeof candidate);
            std::memcpy(&wanted, marker.data(), sizeof wanted);
            return candidate == wanted;
        }
        std::size_t same = 1;
        while (same < marker.size() && at[same] == marker[same]) ++same;
        return same == marker.size();
    }
    // One search for each marker in turn, for markers that do not all start alike.
    Found FirstOfEach(std::string_view text, std::size_t starts, std::size_t before) const;

    std::span<const std::string_view> markers_;
    int sharedFirstByte_;  // the byte every marker starts with, or -1
    std::size_t longest_;  // the length of the longest marker
};

}  // namespace varnholm
