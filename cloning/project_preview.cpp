#include "project_preview.h"

#include "copy_lines.h"
#include "let_go_bytes.h"
#include "line_sink.h"
#include "marker_search.h"
#include "os_file.h"
#include "project_plan.h"
#include "sink_concepts.h"

namespace varnholm {
namespace {

// The copy loop's sink in a preview: the lines that get the name go to the
// listener, every other line only counts.
class PreviewSink final : public LineSink {
public:
    PreviewSink(PreviewListener& listener, LineReader& reader) : listener_(listener), reader_(reader) {}

    void WriteLine(std::string_view) { ++lineNumber_; }
    void WriteLine(std::string_view head, std::string_view name, std::string_view tail)
    {
        listener_.Insertion(reader_.Name(), lineNumber_++, head, name, tail);
    }

    // Before the name, a long line's bytes are let go: whether the line is
    // told at all is known once the name comes, and then they are read
    // again from the template rather than held.
    void WritePart(std::string_view bytes) override
    {
        if (inserted_) return listener_.InsertionPart(bytes);
        head_.LetGo(bytes);
    }
    void WriteName(std::string_view name, std::uint64_t templateOffset, std::uint64_t givenPast) override
    {
        listener_.InsertionStarts(reader_.Name(), lineNumber_);
        // Every byte given, read again, with the name put in where it goes.
        const std::uint64_t end = templateOffset + givenPast;
        std::uint64_t at = end - head_.Size();
        bool named = false;
        head_.GiveBack(reader_, end, [&](std::string_view bytes) {
            if (!named && at + bytes.size() > templateOffset) {
                const auto before = static_cast<std::size_t>(templateOffset - at);
                listener_.InsertionPart(bytes.substr(0, before));
                listener_.InsertionPart(name);
                named = true;
                bytes.remove_prefix(before);
            }
            listener_.InsertionPart(bytes);
            at += bytes.size();
        });
        if (!named) listener_.InsertionPart(name);
        inserted_ = true;
    }
    bool ReadsHeadAgain() const override { return true; }
    void EndLine() override
    {
        if (inserted_) listener_.InsertionEnds();
        inserted_ = false;
        head_.Forget();
        ++lineNumber_;
    }

private:
    PreviewListener& listener_;
    LineReader& reader_;
    std::uint64_t lineNumber_ = 1;
    LetGoBytes head_;  // a long line's bytes before its name
    bool inserted_ = false;
};

}  // namespace

static_assert(CopySink<PreviewSink>, "a preview's sink takes what the copy loop sends");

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
        const std::uint64_t names = outputs[i].IsOpen() ? os::NameCount(outputs[i].Handle()) : 1;
        if (names > 1) listener.OutputHasOtherNames(phases[i].outputName, names);
    }
    // The name with bytes behind it, as the window has behind each line,
    // that a listener may read past it.
    const std::string padded = projectName + std::string(PreviewListener::kInsertionReadPast, '\0');
    const std::string_view name(padded.data(), projectName.size());
    static_assert(kWindowScanSlack >= PreviewListener::kInsertionReadPast);
    for (std::size_t i = 0; i < phases.size(); ++i) {
        PreviewSink sink(listener, templates[i]);
        CopyLines(templates[i], sink, name, MarkerSearch(phases[i].markers));
        templates[i].ConfirmUnchanged();
    }
    for (LineWriter& output : outputs) output.Close();
    for (LineReader& reader : templates) reader.Close();
}

}  // namespace varnholm
