#include "project_preview.h"

#include <algorithm>
#include <cstring>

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
    // The lines of a load that end among its bytes, as the copy of whole
    // lines finds them: each line that gets the name is told, whole.
    class WholeLines {
    public:
        WholeLines(PreviewSink& sink, std::string_view name) : sink_(sink), name_(name) {}

        bool Begin(const char* text, std::size_t size, std::size_t)
        {
            text_ = text;
            size_ = size;
            from_ = 0;
            return true;
        }
        void NameAt(std::size_t position)
        {
            // Every line before from_ is told or counted: the line starts there or behind a CR after it.
            const std::size_t crBefore = std::string_view(text_ + from_, position - from_).rfind(kCarriageReturn);
            const std::size_t start = crBefore == std::string_view::npos ? from_ : LineAfter(from_ + crBefore);
            const auto cr = static_cast<std::size_t>(
                static_cast<const char*>(std::memchr(text_ + position, kCarriageReturn, size_ - position)) - text_);
            LinesTo(start);
            sink_.WriteLine({text_ + start, position - start}, name_, {text_ + position, cr - position});
            from_ = LineAfter(cr);
        }
        // The line counts as any other: the LF is the output's alone.
        void LineFeedAfter(std::size_t) {}
        void LinesTo(std::size_t end)
        {
            sink_.lineNumber_ += static_cast<std::uint64_t>(std::count(text_ + from_, text_ + end, kCarriageReturn));
            from_ = end;
        }

    private:
        // Where the line after the CR at `cr` starts, whose next byte is read.
        std::size_t LineAfter(std::size_t cr) const { return cr + 1 + (text_[cr + 1] == kLineFeed); }

        PreviewSink& sink_;
        std::string_view name_;
        const char* text_ = nullptr;
        std::size_t size_ = 0;
        std::size_t from_ = 0;
    };
    template <typename Job>
    void Whole(std::string_view name, Job job)
    {
        job(WholeLines(*this, name));
    }
    void WriteLine(std::string_view head, std::string_view name, std::string_view tail)
    {
        listener_.InsertionStarts(reader_.Name(), lineNumber_);
        for (const std::string_view part : {head, name, tail}) listener_.InsertionPart(part);
        listener_.InsertionEnds();
        ++lineNumber_;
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
static_assert(WholeLinesOut<PreviewSink::WholeLines>,
              "a preview's sink takes a load's lines as the copy loop sends them");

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
        const std::uint64_t names = os::NameCount(outputs[i].Handle());
        if (names > 1) listener.OutputHasOtherNames(phases[i].outputName, names);
    }
    for (std::size_t i = 0; i < phases.size(); ++i) {
        PreviewSink sink(listener, templates[i]);
        CopyLines(templates[i], sink, projectName, MarkerSearch(phases[i].markers));
        templates[i].ConfirmUnchanged();
    }
    for (LineWriter& output : outputs) output.Close();
    for (LineReader& reader : templates) reader.Close();
}

}  // namespace varnholm
