// What a run of the command and a preview of it share: the phases for a
// project name, and every check made before the first byte of a file is cut,
// on the files themselves as they are opened, once each.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "in_out_error.h"
#include "line_files.h"
#include "project_rules.h"

namespace varnholm::plan {

struct Phase {
    std::string templateName;
    std::string outputName;
    std::span<const std::string_view> markers;
};

// The workspace phase, then the project phase. Throws, from the names alone,
// EDeviceName, ETemplateOverwrite or EOutputsSameFile.
std::array<Phase, 2> PhasesFor(const std::string& projectName);

// Refuses, from the names alone, an output that would be a device
// (EDeviceName), one of the templates (ETemplateOverwrite) or another
// phase's output (EOutputsSameFile).
void RefuseUnsafeNames(std::span<const Phase> phases);

enum class Purpose {
    kRun,      // outputs are opened for writing, made where missing
    kPreview,  // nothing is made, and no existing output opened for writing
};

// Opens every phase's template, then every phase's output, each once and
// for the whole of its use, cutting nothing. An output is checked as it is
// opened: not a link to nothing (EDanglingLink), not there already with
// Existing::kKeep (EOutputExists), and by its identity not a template
// (ETemplateOverwrite) nor another output (EOutputsSameFile); every other
// failure is an EInOutError. On any failure the outputs this call made are
// taken away again, so that no file has been made or changed.
void OpenFiles(std::span<const Phase> phases, Existing existing, Purpose purpose, std::span<LineReader> templates,
               std::span<LineWriter> outputs);

// Takes away every output that was made by this run and not yet cut, and
// closes it: the state of the disk when a run stops before those outputs'
// phases. An output that cannot be taken away is told in `failure`'s
// message, the failure that stopped the run.
void RemoveUnwritten(std::span<LineWriter> outputs, Exception* failure) noexcept;

// For a failure of another kind than Exception, in flight: takes the
// unwritten outputs away and throws it on; or, where one of them could not
// be taken away, an Exception that tells the failure and that file.
[[noreturn]] void RemoveUnwrittenAndRethrow(std::span<LineWriter> outputs);

// Runs `body`; when it throws, takes the unwritten outputs away first.
template <typename Body>
void RemovingUnwrittenOnFailure(std::span<LineWriter> outputs, Body body)
{
    try {
        body();
    } catch (Exception& e) {
        RemoveUnwritten(outputs, &e);
        throw;
    } catch (...) {
        RemoveUnwrittenAndRethrow(outputs);
    }
}

// Throws EOutputReplaced when the output's name no longer leads to the file
// written through it; called before the output is closed.
void ConfirmStillNamed(const LineWriter& output);

}  // namespace varnholm::plan
