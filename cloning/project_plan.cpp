#include "project_plan.h"

#include <algorithm>
#include <exception>
#include <numeric>
#include <vector>

#include "file_rules.h"
#include "in_out_error.h"

namespace varnholm::plan {
namespace {

// The same file: the same directory entry (whether or not it exists yet),
// or one file reached through a link or another letter case.
bool OneFile(const std::string& first, const std::string& second)
{
    return files::SameEntry(first, second) || files::SameFile(first, second);
}

files::OutputMode ModeFor(Existing existing, Purpose purpose)
{
    if (existing == Existing::kKeep) {
        return purpose == Purpose::kPreview ? files::OutputMode::kLookForNew : files::OutputMode::kCreateNew;
    }
    return purpose == Purpose::kPreview ? files::OutputMode::kLookOnly : files::OutputMode::kOpenOrCreate;
}

// Refuses phases[i]'s output when it turns out to be a file this run has
// open already, a template or another output opened before it: `is(handle)`
// tells whether the output is the file open on that handle.
template <typename Is>
void RefuseFilesOpenAlready(std::span<const Phase> phases, std::size_t i, std::span<LineReader> templates,
                            std::span<LineWriter> outputs, Is is)
{
    for (std::size_t t = 0; t < templates.size(); ++t) {
        if (is(templates[t].Handle())) throw ETemplateOverwrite(phases[t].templateName, phases[i].outputName);
    }
    for (std::size_t j = 0; j < outputs.size(); ++j) {
        if (j == i || !outputs[j].IsOpen() || !is(outputs[j].Handle())) continue;
        // Named in the order of the phases, whichever was opened first.
        throw EOutputsSameFile(phases[std::min(i, j)].outputName, phases[std::max(i, j)].outputName);
    }
}

// Opens phases[i]'s output and checks, by the identity of the files, that it
// is not one this run has open already.
void OpenOutput(std::span<const Phase> phases, std::size_t i, Existing existing, Purpose purpose,
                std::span<LineReader> templates, std::span<LineWriter> outputs)
{
    const std::string& name = phases[i].outputName;
    LineWriter& output = outputs[i];
    try {
        output.Open(name, ModeFor(existing, purpose));
    } catch (const EInOutError& e) {
        if (e.ErrorCode() == os::win_error::kFileExists && existing == Existing::kKeep) throw EOutputExists(name);
        // Held, perhaps by this very run: a link to a template or to the
        // other output may have been put under the name since its check.
        // Then that is what the user is told.
        if (e.ErrorCode() == os::win_error::kSharingViolation) {
            RefuseFilesOpenAlready(phases, i, templates, outputs,
                                   [&](os::FileHandle file) { return files::NameLeadsTo(name, file); });
        }
        throw;
    }
    // An output that is the very file this program's standard input, output
    // or error is open on: written through, its lines and the program's own
    // words would overwrite each other (as `cat` refuses "input file is
    // output file"). Asked of the file opened, not of its name, so that every
    // spelling and link that leads there is caught; a file this run made is
    // new, and no stream's.
    if (output.IsOpen() && !output.Created()) {
        const int stream = files::StandardStreamOf(output.Handle());
        if (stream >= 0) throw EOutputIsStandardStream(name, stream);
    }
    // In a run a file held already mostly refuses the open above (a sharing
    // violation); where the file system keeps no locks, this is what catches
    // a template or the other output put under the name since its check. A
    // preview opens nothing for writing, and this is where it finds them.
    if (output.IsOpen()) {
        RefuseFilesOpenAlready(phases, i, templates, outputs,
                               [&](os::FileHandle file) { return os::SameOpenFile(output.Handle(), file); });
    }
}

}  // namespace

void RefuseUnsafeNames(std::span<const Phase> phases)
{
    // A device is refused first, before anything looks at it.
    for (const Phase& phase : phases) {
        const std::string device = files::DeviceName(phase.outputName);
        if (!device.empty()) throw EDeviceName(phase.outputName, device);
    }
    // Writing an output empties it, so an output that is one of the
    // templates would destroy that template before it is read.
    for (const Phase& phase : phases) {
        for (const Phase& other : phases) {
            if (OneFile(phase.outputName, other.templateName)) {
                throw ETemplateOverwrite(other.templateName, phase.outputName);
            }
        }
    }
    // Otherwise the project file would silently replace the workspace file.
    for (std::size_t i = 0; i < phases.size(); ++i) {
        for (std::size_t j = i + 1; j < phases.size(); ++j) {
            if (OneFile(phases[i].outputName, phases[j].outputName)) {
                throw EOutputsSameFile(phases[i].outputName, phases[j].outputName);
            }
        }
    }
}

std::array<Phase, 2> PhasesFor(const std::string& projectName)
{
    std::array<Phase, 2> phases = {
        Phase{std::string(kWorkspaceTemplate), projectName + std::string(kWorkspaceSuffix), kWorkspaceMarkers},
        Phase{std::string(kProjectTemplate), projectName + std::string(kProjectSuffix), kProjectMarkers},
    };
    RefuseUnsafeNames(phases);
    return phases;
}

void OpenFiles(std::span<const Phase> phases, Existing existing, Purpose purpose, std::span<LineReader> templates,
               std::span<LineWriter> outputs)
{
    // Templates first: one that is missing or cannot be read stops the run
    // before any output is even looked at.
    for (std::size_t i = 0; i < phases.size(); ++i) {
        templates[i].Open(phases[i].templateName);
        // The program's own words would go into a template it reads, and be
        // read back (`varnholm-cli P >> ProgA.eww`). Standard input is
        // never read, so a template there does no harm.
        const int stream = files::StandardStreamOf(templates[i].Handle());
        if (stream == 1 || stream == 2) throw ETemplateIsStandardStream(phases[i].templateName, stream);
    }
    // Every output is looked at before any is made: where the system shows
    // where a link points, a link to a later output is refused from the
    // names already; where it does not (Wine), such a link is still one to
    // nothing until an earlier output is made, and a run and its preview
    // must see it alike.
    for (const Phase& phase : phases) {
        if (files::EntryUnder(phase.outputName) == os::Entry::kLinkToNothing) throw EDanglingLink(phase.outputName);
    }
    // Where no output may be replaced, one that is there stops the run
    // before any other is made. Each is still made only where nothing
    // stands at that moment, so one that appears meanwhile is kept too.
    if (existing == Existing::kKeep) {
        for (const Phase& phase : phases) {
            if (files::EntryUnder(phase.outputName) == os::Entry::kSomething) throw EOutputExists(phase.outputName);
        }
    }
    // Outputs that stand already are opened first: one of them that is
    // refused (no right to write it, say) then stops the run before any
    // output is made, where a file made could not always be taken away
    // again (a folder where files may only be added). A preview opens in
    // the same order, and so fails with the same message.
    std::vector<std::size_t> order(phases.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_partition(order.begin(), order.end(), [&](std::size_t i) {
        return files::EntryUnder(phases[i].outputName) == os::Entry::kSomething;
    });
    RemovingUnwrittenOnFailure(outputs, [&] {
        for (const std::size_t i : order) OpenOutput(phases, i, existing, purpose, templates, outputs);
    });
}

void RemoveUnwritten(std::span<LineWriter> outputs, Exception* failure) noexcept
{
    for (LineWriter& output : outputs) {
        const std::int32_t code = output.RemoveIfUnwritten();
        // A file the user never asked for stays behind: the user must hear
        // of it, or would not know to take it away.
        if (code != 0 && failure != nullptr) {
            failure->AddSentence(MadeFileStays(output.Name(), code));
        }
    }
}

void RemoveUnwrittenAndRethrow(std::span<LineWriter> outputs)
{
    const std::exception_ptr failure = std::current_exception();
    // In the words the window shows for such a failure.
    std::string message = "Unknown error";
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        message = e.what();
    } catch (...) {
    }
    Exception told(message);
    RemoveUnwritten(outputs, &told);
    if (told.Message() != message) throw told;
    std::rethrow_exception(failure);
}

void ConfirmStillNamed(const LineWriter& output)
{
    if (!output.StillNamed()) throw EOutputReplaced(output.Name());
}

}  // namespace varnholm::plan
