// The one command: derive a workspace and a project file from the templates
// in the working directory, inserting the project name before the markers.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace varnholm {

inline constexpr std::string_view kWorkspaceTemplate = "ProgA.eww";
inline constexpr std::string_view kWorkspaceSuffix = ".eww";
inline constexpr std::string_view kProjectTemplate = "ProgA.ewp";
inline constexpr std::string_view kProjectSuffix = ".ewp";
inline constexpr std::string_view kSuccessSuffix = ".eww and .ewp files generated";

// Runs the workspace phase, then the project phase, and returns the success
// message. Throws EInOutError at the first failed file operation, and
// ETemplateOverwrite, before any file is touched, when an output would be
// one of the templates.
std::string GenerateProjectFiles(const std::string& projectName);

// Copies one template to one output file line by line. In each line the
// project name goes in front of the first occurrence of the first marker (in
// list order) that the line contains.
void CloneTemplate(const std::string& templateName, const std::string& outputName,
                   const std::string& projectName, std::initializer_list<std::string_view> markers);

}  // namespace varnholm
