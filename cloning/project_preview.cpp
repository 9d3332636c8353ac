#include "project_preview.h"

#include <bit>
#include <cstddef>
#include <memory>

#include "byte_vectors.h"
#include "copy_lines.h"
#include "let_go_bytes.h"
#include "line_sink.h"
#include "marker_search.h"
#include "os_file.h"
#include "project_plan.h"
#include "sink_concepts.h"

namespace varnholm {
namespace {

using Vectors = vectors::Baseline;

// A bit for each CR among the vector's bytes at `at`.
std::uint32_t LineEndsAt(const char* at, Vectors::Bytes cr)
{
    return Vectors::Mask(Vectors::Equal(Vectors::Load(at), cr));
}

// The copy loop's sink in a preview: the lines that get the name go to the
// listener, every other line only counts.
class PreviewSink final : public LineSink, public WholeLines::Taker {
public:
    // `name` may be read LineWriter::kReadAhead bytes past its end.
    PreviewSink(PreviewListener& listener, LineReader& reader, std::string_view name)
        : listener_(listener), reader_(reader), name_(name)
    {
    }

    void WriteLine(std::string_view) { ++lineNumber_; }
    void WriteLine(std::string_view head, std::string_view name, std::string_view tail)
    {
        listener_.InsertionStarts(reader_.Name(), lineNumber_++);
        for (const std::string_view part : {head, name, tail}) listener_.InsertionPart(part);
        listener_.InsertionEnds();
    }

    // The whole lines as the run makes them, into a buffer of the preview's
    // own that is never written, and from there to the listener: the lines
    // with a name are told, the others counted, a vector at a time.
    WholeLines Whole() { return WholeLines(room_->writer, name_, this); }
    const char** NameRoom() override { return room_->names; }
    void Take(std::string_view lines, const char* const* names, std::size_t named) override
    {
        constexpr std::ptrdiff_t kWidth = Vectors::kWidth;
        static_assert(kLineWindowSize >= PreviewListener::kInsertionReadPast + kWidth);
        const Vectors::Bytes cr = Vectors::Splat(kCarriageReturn);
        std::uint64_t number = lineNumber_;
        // The CRs of the bits `ends` of the vector at `at`: each ends a
        // line, and the next starts behind its LF. Few vectors hold one.
        const char* start = lines.data();
        const auto lineEnds = [&](const char* at, std::uint32_t ends) {
            start = at + (31 - std::countl_zero(ends)) + 2;
            for (; ends != 0; ends &= ends - 1) ++number;
        };
        for (std::size_t i = 0; i < named; ++i) {
            // The lines before the name's, a vector at a time.
            const char* const name = names[i];
            const char* at = start;
            for (; name - at > kWidth; at += kWidth) {
                if (const std::uint32_t ends = LineEndsAt(at, cr); ends != 0) [[unlikely]]
                    lineEnds(at, ends);
            }
            if (const std::uint32_t ends = LineEndsAt(at, cr) & ((1U << (name - at)) - 1); ends != 0)
                lineEnds(at, ends);
            // Its end: the first CR behind the name, which may hold one itself.
            at = name + name_.size();
            std::uint32_t ends;
            while ((ends = LineEndsAt(at, cr)) == 0) at += kWidth;
            const char* const end = at + std::countr_zero(ends);
            room_->told[i] = {number++, start, static_cast<std::size_t>(end - start)};
            start = end + 2;
        }
        for (const char* at = start; at < lines.data() + lines.size(); at += kWidth) {
            std::uint32_t ends = LineEndsAt(at, cr);
            if (lines.data() + lines.size() - at < kWidth) ends &= (1U << (lines.data() + lines.size() - at)) - 1;
            for (; ends != 0; ends &= ends - 1) ++number;
        }
        if (named != 0) listener_.InsertedLines(reader_.Name(), {room_->told, named});
        lineNumber_ = number;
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
    std::string_view name_;
    std::uint64_t lineNumber_ = 1;
    // The writer's buffer the whole lines are made in, zeroed, as the
    // listener may read past a line's end; where the names went, and the
    // lines told: on the heap, as they are large.
    struct Room {
        LineWriter writer;
        const char* names[kMostNames];
        PreviewListener::Line told[kMostNames];
    };
    std::unique_ptr<Room> room_ = std::make_unique<Room>();
    LetGoBytes head_;  // a long line's bytes before its name
    bool inserted_ = false;
};

}  // namespace

static_assert(TakesWholeLoads<PreviewSink>, "a preview's sink takes what the copy loop sends");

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
    const std::string padded = projectName + std::string(LineWriter::kReadAhead, '\0');
    const std::string_view name(padded.data(), projectName.size());
    static_assert(kWindowScanSlack >= PreviewListener::kInsertionReadPast);
    static_assert(LineWriter::kReadAhead >= PreviewListener::kInsertionReadPast);
    for (std::size_t i = 0; i < phases.size(); ++i) {
        PreviewSink sink(listener, templates[i], name);
        CopyLines(templates[i], sink, name, MarkerSearch(phases[i].markers));
        templates[i].ConfirmUnchanged();
    }
    for (LineWriter& output : outputs) output.Close();
    for (LineReader& reader : templates) reader.Close();
}

}  // namespace varnholm
