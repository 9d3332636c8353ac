#include "project_generation.h"

#include <array>

#include "copy_lines.h"
#include "in_out_error.h"
#include "line_files.h"
#include "line_sink.h"
#include "marker_search.h"
#include "os_process.h"
#include "project_plan.h"
#include "sink_concepts.h"

namespace varnholm {

static_assert(TakesWholeLoads<WriterSink>, "a run's sink takes what the copy loop sends, a load at a time too");

namespace {

// Cuts an output that is open and checked already and copies its template
// into it through the same handle, then closes it. The template stays open:
// it is held until every output is written.
void CopyWithNameInserted(LineReader& reader, LineWriter& writer, const std::string& projectName,
                          std::span<const std::string_view> markers)
{
    try {
        writer.Cut();
        WriterSink sink(writer, projectName);
        CopyLines(reader, sink, projectName, MarkerSearch(markers));
    } catch (const EStopAsked&) {
        const int signal = os::stopSignal;
        const bool cut = writer.WasCut();
        const bool holdsPart = writer.KeepWhatIsWritten() && cut;
        throw EStopped(signal, os::SignalName(signal), writer.Name(), holdsPart);
    }
    reader.ConfirmUnchanged();
    // Success may be told only of a file that is there, with every line.
    writer.Flush();
    plan::ConfirmStillNamed(writer);
    writer.Close();
}

// Every phase in turn, then the templates are let go. An output whose phase
// never started is taken away again when this run made it.
void RunPhases(std::span<const plan::Phase> phases, const std::string& projectName, Existing existing)
{
    std::array<LineReader, 2> templates;
    std::array<LineWriter, 2> outputs;
    const std::span<LineReader> openTemplates(templates.data(), phases.size());
    const std::span<LineWriter> openOutputs(outputs.data(), phases.size());
    plan::OpenFiles(phases, existing, plan::Purpose::kRun, openTemplates, openOutputs);
    plan::RemovingUnwrittenOnFailure(openOutputs, [&] {
        for (std::size_t i = 0; i < phases.size(); ++i) {
            CopyWithNameInserted(templates[i], outputs[i], projectName, phases[i].markers);
        }
    });
    for (LineReader& reader : openTemplates) reader.Close();
}

}  // namespace

void CloneTemplate(const std::string& templateName, const std::string& outputName, const std::string& projectName,
                   std::span<const std::string_view> markers)
{
    const std::array<plan::Phase, 1> phase = {plan::Phase{templateName, outputName, markers}};
    plan::RefuseUnsafeNames(phase);
    RunPhases(phase, projectName, Existing::kReplace);
}

std::string GenerateProjectFiles(const std::string& projectName)
{
    return GenerateProjectFiles(projectName, Existing::kReplace);
}

std::string GenerateProjectFiles(const std::string& projectName, Existing existing)
{
    RunPhases(plan::PhasesFor(projectName), projectName, existing);
    return projectName + std::string(kSuccessSuffix);
}

}  // namespace varnholm
