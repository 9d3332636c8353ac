#include "project_preview.h"

#include "in_out_error.h"
#include "os_file.h"
#include "project_plan.h"

namespace varnholm {

void PreviewProjectFiles(const std::string& projectName, Existing existing, PreviewListener& listener)
{
    const std::array<plan::Phase, 2> phases = plan::PhasesFor(projectName);
    std::array<LineReader, 2> readers;
    plan::OpenTemplates(phases, readers, existing);
    // What making each output would meet, in the order the run makes them.
    bool replaces[2] = {false, false};
    for (std::size_t i = 0; i < phases.size(); ++i) {
        if (const std::int32_t code = os::ProbeOutput(phases[i].outputName, replaces[i])) {
            throw EInOutError(code, phases[i].outputName);
        }
    }
    for (std::size_t i = 0; i < phases.size(); ++i) {
        listener.Output(phases[i].outputName, phases[i].templateName, replaces[i]);
    }
    std::string line;
    for (std::size_t i = 0; i < phases.size(); ++i) {
        LineReader& reader = readers[i];
        for (std::uint64_t number = 1; !reader.AtEnd(); ++number) {
            reader.ReadLine(line);
            const std::string_view view = line;
            const std::size_t position = plan::InsertionPoint(view, phases[i].markers);
            if (position == std::string_view::npos) continue;
            listener.Insertion(phases[i].templateName, number, view.substr(0, position), projectName,
                               view.substr(position));
        }
        reader.Close();
    }
}

}  // namespace varnholm
