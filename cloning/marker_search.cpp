#include "marker_search.h"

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

}  // namespace

MarkerSearch::MarkerSearch(std::span<const std::string_view> markers)
    : markers_(markers), sharedFirstByte_(SharedFirstByte(markers))
{
}

std::size_t MarkerSearch::InsertionPointOfEach(std::string_view line) const
{
    const char* const begin = line.data();
    const char* const end = begin + line.size();
    for (const std::string_view marker : markers_) {
        if (marker.empty()) return 0;
        for (const char* at = begin; at != end; ++at) {
            at = static_cast<const char*>(std::memchr(at, marker[0], static_cast<std::size_t>(end - at)));
            if (at == nullptr) break;
            if (StartsWith(at, end, marker)) return static_cast<std::size_t>(at - begin);
        }
    }
    return std::string_view::npos;
}

}  // namespace varnholm
