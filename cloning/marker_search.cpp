#include "marker_search.h"

#include <algorithm>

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

MarkerSearch::MarkerSearch(std::span<const std::string_view> markers)
    : markers_(markers), sharedFirstByte_(SharedFirstByte(markers)), longest_(Longest(markers))
{
}

MarkerSearch::Found MarkerSearch::FirstOfEach(std::string_view text, std::size_t starts, std::size_t before) const
{
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const char* const lastStart = begin + starts;
    for (std::size_t i = 0; i < before; ++i) {
        const std::string_view marker = markers_[i];
        if (marker.empty()) return {i, 0};
        for (const char* at = begin; at != lastStart; ++at) {
            at = static_cast<const char*>(std::memchr(at, marker[0], static_cast<std::size_t>(lastStart - at)));
            if (at == nullptr) break;
            if (StartsWith(at, end, marker)) return {i, static_cast<std::size_t>(at - begin)};
        }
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
