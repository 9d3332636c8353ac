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

    void WriteLine(std::string_view)
    {
        TellWaiting();
        ++lineNumber_;
    }
    void WriteLine(std::string_view head, std::string_view name, std::string_view tail)
    {
        TellWaiting();
        listener_.InsertionStarts(reader_.Name(), lineNumber_++);
        for (const std::string_view part : {head, name, tail}) listener_.InsertionPart(part);
        listener_.InsertionEnds();
    }

    // The whole lines as the run makes them, into a buffer of the preview's
    // own that is never written. They wait there, load after load, until
    // the buffer is full or the copy of single lines goes on: then they go
    // to the listener at once.
    WholeLines Whole() { return WholeLines(*this, name_); }
    Room RoomFor(std::size_t wanted) override
    {
        // The lines that wait are told first where this load's might not
        // fit behind them, or its names (kMostNames at most) behind theirs.
        if (wanted > kRoom - waiting_->fill || waiting_->named > kMostNames) TellWaiting();
        return {waiting_->bytes + waiting_->fill, waiting_->bytes + kRoom, waiting_->names + waiting_->named};
    }
    void Took(const char* end, std::size_t named) override
    {
        waiting_->fill = static_cast<std::size_t>(end - waiting_->bytes);
        waiting_->named += named;
    }
    // Tells the lines that wait: before anything else is told, and at the end.
    void TellWaiting()
    {
        if (waiting_->fill != 0) Tell();
    }

    // Before the name, a long line's bytes are let go: whether the line is
    // told at all is known once the name comes, and then they are read
    // again from the template rather than held.
    void WritePart(std::string_view bytes) override
    {
        TellWaiting();
        if (inserted_) return listener_.InsertionPart(bytes);
        head_.LetGo(bytes);
    }
    void WriteName(std::string_view name, std::uint64_t templateOffset, std::uint64_t givenPast) override
    {
        TellWaiting();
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
        TellWaiting();
        if (inserted_) listener_.InsertionEnds();
        inserted_ = false;
        head_.Forget();
        ++lineNumber_;
    }

private:
    [[gnu::noinline]] void Tell()
    {
        lineNumber_ = listener_.InsertedLines(reader_.Name(), lineNumber_, {waiting_->bytes, waiting_->fill},
                                              {waiting_->names, waiting_->named}, name_.size());
        waiting_->fill = waiting_->named = 0;
    }

    PreviewListener& listener_;
    LineReader& reader_;
    std::string_view name_;
    std::uint64_t lineNumber_ = 1;
    // The lines that wait to be told: room for a window of them and the
    // most a load's lines can become (as much as a run's writer has), and a
    // window behind, zeroed, that is read past the last line; where the
    // names went in. On the heap, as they are large.
    static constexpr std::size_t kRoom = kLineWindowSize + LineWriter::kRoom;
    static_assert(kLineWindowSize >= PreviewListener::kInsertionReadPast + Vectors::kWidth);
    struct Waiting {
        char bytes[kRoom + kLineWindowSize];
        std::size_t fill;
        const char* names[2 * kMostNames];
        std::size_t named;
    };
    std::unique_ptr<Waiting> waiting_ = std::make_unique<Waiting>();
    LetGoBytes head_;  // a long line's bytes before its name
    bool inserted_ = false;
};

}  // namespace

std::uint64_t PreviewListener::CountLines(const char* from, const char* to, const char*& start)
{
    constexpr std::ptrdiff_t kWidth = Vectors::kWidth;
    const Vectors::Bytes cr = Vectors::Splat(kCarriageReturn);
    std::uint64_t count = 0;
    // Few vectors hold a CR, and few more than one.
    const auto take = [&](const char* at, std::uint32_t ends) {
        start = at + (31 - std::countl_zero(ends)) + 2;
        for (; ends != 0; ends &= ends - 1) ++count;
    };
    const char* at = from;
    for (; to - at > kWidth; at += kWidth) {
        if (const std::uint32_t ends = LineEndsAt(at, cr); ends != 0) [[unlikely]]
            take(at, ends);
    }
    if (const std::uint32_t ends = LineEndsAt(at, cr) & ((std::uint32_t{1} << (to - at)) - 1); ends != 0) {
        take(at, ends);
    }
    return count;
}

std::uint64_t PreviewListener::InsertedLines(const std::string& templateName, std::uint64_t number,
                                             std::string_view lines, std::span<const char* const> names,
                                             std::size_t nameSize)
{
    const Vectors::Bytes cr = Vectors::Splat(kCarriageReturn);
    const char* start = lines.data();
    for (const char* const name : names) {
        number += CountLines(start, name, start);
        // Its end: the first CR behind the name.
        const char* at = name + nameSize;
        std::uint32_t ends;
        while ((ends = LineEndsAt(at, cr)) == 0) at += Vectors::kWidth;
        const char* const end = at + std::countr_zero(ends);
        InsertionStarts(templateName, number++);
        InsertionPart({start, static_cast<std::size_t>(end - start)});
        InsertionEnds();
        start = end + 2;
    }
    return number + CountLines(start, lines.data() + lines.size(), start);
}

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
    // The name with bytes behind it, as the run's sink has it, that the
    // copy of whole lines may read past it.
    const std::string padded = projectName + std::string(LineWriter::kReadAhead, '\0');
    const std::string_view name(padded.data(), projectName.size());
    for (std::size_t i = 0; i < phases.size(); ++i) {
        PreviewSink sink(listener, templates[i], name);
        // The lines read before a failure are told, as they were made.
        try {
            CopyLines(templates[i], sink, name, MarkerSearch(phases[i].markers));
        } catch (...) {
            sink.TellWaiting();
            throw;
        }
        sink.TellWaiting();
        templates[i].ConfirmUnchanged();
    }
    for (LineWriter& output : outputs) output.Close();
    for (LineReader& reader : templates) reader.Close();
}

}  // namespace varnholm
