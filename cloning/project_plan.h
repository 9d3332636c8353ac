// What a run of the command and a preview of it share: the two phases for a
// project name, the checks made before any file is touched, and where a line
// gets the name.
#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "line_files.h"
#include "project_generation.h"

namespace varnholm::plan {

struct Phase {
    std::string templateName;
    std::string outputName;
    std::span<const std::string_view> markers;
};

// Refuses, before anything is looked at on disk, an output that is a device
// (EDeviceName) or one of the templates (ETemplateOverwrite).
void RefuseUnsafeOutputs(std::initializer_list<std::string> outputs, std::initializer_list<std::string> templates);

// The workspace phase, then the project phase. Throws, before anything is
// looked at on disk beyond the names, EDeviceName, ETemplateOverwrite or
// EOutputsSameFile.
std::array<Phase, 2> PhasesFor(const std::string& projectName);

// Opens each phase's template into its reader, so both are known to be there
// and readable. Throws EInOutError for a template that cannot be opened.
void OpenTemplates(const std::array<Phase, 2>& phases, std::array<LineReader, 2>& readers);

// Looks at each output, in the order a run makes them, without touching it:
// whether a file is there now. Throws EInOutError with the code making it
// would fail with, where that can be known beforehand, and with
// Existing::kKeep, EOutputExists for an output that is there.
std::array<bool, 2> ProbeOutputs(const std::array<Phase, 2>& phases, Existing existing);

// Where the name goes into the line: in front of the first occurrence of
// the first marker (in list order) the line contains; npos for none.
std::size_t InsertionPoint(std::string_view line, std::span<const std::string_view> markers);

}  // namespace varnholm::plan
