#include "project_preview.h"

#include "copy_lines.h"
#include "line_sink.h"
#include "marker_search.h"
#include "project_plan.h"

namespace varnholm {
namespace {

// The copy loop's sink in a preview: the lines that get the name go to the
// listener, every other line only counts.
class PreviewSink final : public LineSink {
public:
    PreviewSink(PreviewListener& listener, LineReader& reader) : listener_(listener), reader_(reader) {}

    void WriteLine(std::string_view) { ++lineNumber_; }
    void Lines(std::string_view, std::size_t count) { lineNumber_ += count; }
    void WriteLine(std::string_view head, std::string_view name, std::string_view tail)
    {
        listener_.InsertionStarts(reader_.Name(), lineNumber_);
        for (const std::string_view part : {head, name, tail}) listener_.InsertionPart(part);
        listener_.InsertionEnds();
        ++lineNumber_;
    }

    // Before the name, a long line's bytes are only counted: whether the
    // line is told at all is known once the name comes, and then they are
    // read again from the template rather than held.
    void WritePart(std::string_view bytes) override
    {
        if (inserted_) return listener_.InsertionPart(bytes);
        before_ += bytes.size();
    }
    void WriteName(std::string_view name, std::uint64_t templateOffset) override
    {
        listener_.InsertionStarts(reader_.Name(), lineNumber_);
        reader_.ReadAgain(templateOffset - before_, templateOffset,
                          [this](std::string_view bytes) { listener_.InsertionPart(bytes); });
        listener_.InsertionPart(name);
        inserted_ = true;
    }
    void EndLine() override
    {
        if (inserted_) listener_.InsertionEnds();
        inserted_ = false;
        before_ = 0;
        ++lineNumber_;
    }

private:
    PreviewListener& listener_;
    LineReader& reader_;
    std::uint64_t lineNumber_ = 1;
    std::uint64_t before_ = 0;  // bytes of a long line before its name
    bool inserted_ = false;
};

}  // namespace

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
    for (std::size_t i = 0; i < phases.size(); ++i) {
        PreviewSink sink(listener, templates[i]);
        CopyLines(templates[i], sink, projectName, MarkerSearch(phases[i].markers));
    }
    for (LineWriter& output : outputs) output.Close();
    for (LineReader& reader : templates) reader.Close();
}

}  // namespace varnholm
