#include "project_preview.h"

#include "marker_search.h"
#include "project_plan.h"

namespace varnholm {

void PreviewProjectFiles(const std::string& projectName, Existing existing, PreviewListener& listener)
{
    const std::array<plan::Phase, 2> phases = plan::PhasesFor(projectName);
    std::array<LineReader, 2> templates;
    std::array<LineWriter, 2> outputs;
    // The very opening and checks of a run, except that nothing is made and
    // no existing output is opened for writing.
    plan::OpenFiles(phases, existing, plan::Purpose::kPreview, templates, outputs);
    for (std::size_t i = 0; i < phases.size(); ++i) {
        listener.Output(phases[i].outputName, phases[i].templateName, outputs[i].IsOpen());
    }
    std::string storage;  // for lines longer than the reader's window
    for (std::size_t i = 0; i < phases.size(); ++i) {
        LineReader& reader = templates[i];
        const MarkerSearch markers(phases[i].markers);
        for (std::uint64_t number = 1; !reader.AtEnd(); ++number) {
            const std::string_view view = reader.ReadLineView(storage);
            const std::size_t position = markers.InsertionPoint(view);
            if (position == std::string_view::npos) continue;
            listener.Insertion(phases[i].templateName, number, view.substr(0, position), projectName,
                               view.substr(position));
        }
    }
    for (LineWriter& output : outputs) output.Close();
    for (LineReader& reader : templates) reader.Close();
}

}  // namespace varnholm
