// The one command: derive a workspace and a project file from the templates
// in the working directory, inserting the project name before the markers.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "project_rules.h"

namespace varnholm {

// Runs the workspace phase, then the project phase, and returns the success
// message. Before the first byte of any file is cut, both templates and both
// outputs are opened, once each, and checked: EDeviceName when an output
// would be a device (Windows), ETemplateOverwrite when an output would be
// one of the templates, EOutputsSameFile when the two outputs would be one
// file, EDanglingLink when an output is a link to nothing, and EInOutError
// when a file cannot be opened; such a failure leaves every file as it was.
// After that, EInOutError at the first failed file operation.
std::string GenerateProjectFiles(const std::string& projectName);

// The same, and with Existing::kKeep, throws EOutputExists before any file
// is touched when an output is there already; each output is then made only
// where no file is.
std::string GenerateProjectFiles(const std::string& projectName, Existing existing);

// Copies one template to one output file line by line. In each line the
// project name goes in front of the first occurrence of the first marker (in
// list order) that the line contains. Both files are opened and checked
// before the output is cut, so a missing template leaves the output as it
// was.
void CloneTemplate(const std::string& templateName, const std::string& outputName, const std::string& projectName,
                   std::span<const std::string_view> markers);

}  // namespace varnholm
