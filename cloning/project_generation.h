// The one command: derive a workspace and a project file from the templates
// in the working directory, inserting the project name before the markers.
#pragma once

#include <span>
#include <string>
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

// Runs the workspace phase, then the project phase, and returns the success
// message. Before any file is touched: EDeviceName when an output would be a
// device (Windows), ETemplateOverwrite when an output would be one of the
// templates, EOutputsSameFile when the two outputs would be one file, and
// EInOutError when a template cannot be opened. After that, EInOutError at
// the first failed file operation.
std::string GenerateProjectFiles(const std::string& projectName);

// Whether a run may replace output files that are there already.
enum class Existing {
    kReplace,  // as the window does: existing outputs are replaced
    kKeep,     // an output that exists stops the run before anything is touched
};

// The same, and with Existing::kKeep, throws EOutputExists before any file
// is touched when an output is there already; each output is then made only
// if it is still new.
std::string GenerateProjectFiles(const std::string& projectName, Existing existing);

// Copies one template to one output file line by line. In each line the
// project name goes in front of the first occurrence of the first marker (in
// list order) that the line contains. The template is opened before the
// output is made, so a missing template leaves the output as it was.
void CloneTemplate(const std::string& templateName, const std::string& outputName, const std::string& projectName,
                   std::span<const std::string_view> markers);

}  // namespace varnholm
