#include "project_plan.h"

#include "in_out_error.h"
#include "os_file.h"

namespace varnholm::plan {
namespace {

// The same file: the same directory entry (whether or not it exists yet),
// or one file reached through a link or another letter case.
bool OneFile(const std::string& first, const std::string& second)
{
    return os::SameEntry(first, second) || os::SameFile(first, second);
}

}  // namespace

void RefuseUnsafeOutputs(std::initializer_list<std::string> outputs, std::initializer_list<std::string> templates)
{
    // A device is refused first, before anything looks at it.
    for (const std::string& output : outputs) {
        const std::string device = os::DeviceName(output);
        if (!device.empty()) throw EDeviceName(output, device);
    }
    // Creating an output empties it, so an output that is one of the
    // templates would destroy that template before it is read.
    for (const std::string& output : outputs) {
        for (const std::string& templateName : templates) {
            if (OneFile(output, templateName)) throw ETemplateOverwrite(templateName, output);
        }
    }
}

std::array<Phase, 2> PhasesFor(const std::string& projectName)
{
    std::array<Phase, 2> phases = {
        Phase{std::string(kWorkspaceTemplate), projectName + std::string(kWorkspaceSuffix), kWorkspaceMarkers},
        Phase{std::string(kProjectTemplate), projectName + std::string(kProjectSuffix), kProjectMarkers},
    };
    const std::string& workspaceOutput = phases[0].outputName;
    const std::string& projectOutput = phases[1].outputName;
    RefuseUnsafeOutputs({workspaceOutput, projectOutput}, {phases[0].templateName, phases[1].templateName});
    // Otherwise the project file would silently replace the workspace file.
    if (OneFile(workspaceOutput, projectOutput)) throw EOutputsSameFile(workspaceOutput, projectOutput);
    return phases;
}

void OpenTemplates(const std::array<Phase, 2>& phases, std::array<LineReader, 2>& readers, Existing existing)
{
    for (std::size_t i = 0; i < phases.size(); ++i) readers[i].Open(phases[i].templateName);
    if (existing == Existing::kReplace) return;
    for (const Phase& phase : phases) {
        bool exists = false;
        if (const std::int32_t code = os::ProbeOutput(phase.outputName, exists)) {
            throw EInOutError(code, phase.outputName);
        }
        if (exists) throw EOutputExists(phase.outputName);
    }
}

std::size_t InsertionPoint(std::string_view line, std::span<const std::string_view> markers)
{
    for (const std::string_view marker : markers) {
        const std::size_t position = line.find(marker);
        if (position != std::string_view::npos) return position;
    }
    return std::string_view::npos;
}

}  // namespace varnholm::plan
