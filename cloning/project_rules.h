// The fixed values of the command, and the one choice a caller makes: what
// happens to output files that are there already.
#pragma once

#include <string_view>

namespace varnholm {

inline constexpr std::string_view kWorkspaceTemplate = "ProgA.eww";
inline constexpr std::string_view kWorkspaceSuffix = ".eww";
inline constexpr std::string_view kProjectTemplate = "ProgA.ewp";
inline constexpr std::string_view kProjectSuffix = ".ewp";
inline constexpr std::string_view kSuccessSuffix = ".eww and .ewp files generated";
// Searched in this order; the first one a line contains decides.
inline constexpr std::string_view kWorkspaceMarkers[] = {".ewp"};
inline constexpr std::string_view kProjectMarkers[] = {".d79", ".a79", ".sim", ".bin"};

// Whether a run may replace output files that are there already.
enum class Existing {
    kReplace,  // as the window does: existing outputs are replaced
    kKeep,     // an output that exists stops the run before anything is touched
};

}  // namespace varnholm
