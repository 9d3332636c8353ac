#include "project_plan.h"

#include <cstring>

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

void OpenTemplates(const std::array<Phase, 2>& phases, std::array<LineReader, 2>& readers)
{
    for (std::size_t i = 0; i < phases.size(); ++i) readers[i].Open(phases[i].templateName);
}

std::array<bool, 2> ProbeOutputs(const std::array<Phase, 2>& phases, Existing existing)
{
    std::array<bool, 2> exists = {false, false};
    for (std::size_t i = 0; i < phases.size(); ++i) {
        if (const std::int32_t code = os::ProbeOutput(phases[i].outputName, exists[i])) {
            throw EInOutError(code, phases[i].outputName);
        }
        if (exists[i] && existing == Existing::kKeep) throw EOutputExists(phases[i].outputName);
    }
    return exists;
}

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

}  // namespace varnholm::plan
