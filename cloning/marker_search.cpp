#include "marker_search.h"

#include <algorithm>
#include <string>

namespace varnholm {
namespace {

// The first byte that every marker starts with, or -1.
int SharedFirstByte(std::span<const std::string_view> markers)
{
    if (markers.empty() || markers[0].empty()) return -1;
    const char first = markers[0][0];
    for (const std::string_view marker : markers) {
        if (marker.empty() || marker[0] != first) return -1;
    }
    return static_cast<unsigned char>(first);
}

std::size_t Longest(std::span<const std::string_view> markers)
{
    std::size_t longest = 0;
    for (const std::string_view marker : markers) longest = std::max(longest, marker.size());
    return longest;
}

}  // namespace

MarkerSearch::MarkerSearch(std::span<const std::string_view> markers) : markers_(markers), longest_(Longest(markers))
{
    const int shared = SharedFirstByte(markers);
    first_ = static_cast<char>(shared < 0 ? 0 : shared);
    firstBytes_ = Vectors::Splat(first_);
    fourOfFour_ = shared >= 0 && markers.size() <= kNoMarker;
    for (std::size_t i = 0; i < markers.size() && fourOfFour_; ++i) {
        fourOfFour_ = markers[i].size() == sizeof wordOf_[i];
        if (fourOfFour_) std::memcpy(&wordOf_[i], markers[i].data(), sizeof wordOf_[i]);
    }
    // Lanes past the markers hold the first marker's word, so that a place
    // that matches one is the first marker, which the first lane names.
    for (std::size_t i = markers.size(); i < kNoMarker && fourOfFour_ && !markers.empty(); ++i) wordOf_[i] = wordOf_[0];
    markerWords_ = Vectors::FourWords(wordOf_);
    // A marker with a CR in it is in no line: it is left to the search of
    // single lines, which never looks past a line's end.
    byBlock_ = fourOfFour_ && !markers.empty();
    for (const std::string_view marker : markers) {
        if (marker.find('\r') != std::string_view::npos) byBlock_ = false;
    }
    std::size_t fewest = 3;
    for (std::size_t offset = 3; offset >= 1 && byBlock_; --offset) {
        std::string bytes;
        for (const std::string_view marker : markers) {
            if (bytes.find(marker[offset]) == std::string::npos) bytes += marker[offset];
        }
        // The later byte where it tells as well: markers differ more at their ends.
        if (bytes.size() < fewest) {
            fewest = bytes.size();
            tellingOffset_ = offset;
            telling_[0] = bytes[0];
            telling_[1] = bytes[bytes.size() - 1];
        }
    }
    byBlock_ = byBlock_ && fewest <= 2;
    tellingBytes_[0] = Vectors::Splat(telling_[0]);
    tellingBytes_[1] = Vectors::Splat(telling_[1]);
}

MarkerSearch::Found MarkerSearch::FirstOfAny(std::string_view text, std::size_t starts, std::size_t before) const
{
    for (std::size_t i = 0; i < before; ++i) {
        if (markers_[i].empty()) return {i, 0};  // in front of every line
        const std::size_t at = text.find(markers_[i]);
        if (at < starts) return {i, at};
    }
    return {before, std::string_view::npos};
}

bool MarkerSearch::MayStartAt(std::string_view rest, std::size_t before) const
{
    for (std::size_t i = 0; i < before; ++i) {
        const std::string_view marker = markers_[i];
        const std::size_t size = std::min(marker.size(), rest.size());
        if (rest.compare(0, size, marker, 0, size) == 0) return true;
    }
    return false;
}

}  // namespace varnholm
