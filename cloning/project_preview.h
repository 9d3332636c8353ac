// A preview of the command: every check a run makes, then what the run would
// write, without creating, cutting or writing any file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "project_rules.h"

namespace varnholm {

class PreviewListener {
public:
    static constexpr std::size_t kInsertionReadPast = 32;
    virtual ~PreviewListener() = default;
    // An output the run would write from a template; `replaces` when a file
    // of that name is there now. Both outputs come before any line.
    virtual void Output(const std::string& outputName, const std::string& templateName, bool replaces) = 0;
    // Right after Output, for a file there now that has other names too
    // (hard links): replacing it writes into that one file, so it changes
    // under every name. `names` counts them all.
    virtual void OutputHasOtherNames(const std::string& /*outputName*/, std::uint64_t /*names*/) {}
    // A template line that would get the name: its number (from 1, by the
    // line rules), then the line as the output would hold it, without its
    // line break, in parts, then its end. A long line comes in many parts,
    // so that none of it need be held.
    virtual void InsertionStarts(const std::string& templateName, std::uint64_t lineNumber) = 0;
    virtual void InsertionPart(std::string_view bytes) = 0;
    virtual void InsertionEnds() = 0;
    // The lines of a load of the template that get the name, as the copy
    // of whole lines makes them, at once: each as the output would hold it,
    // without its line break, in one piece that lies followed by its line
    // break and may be read kInsertionReadPast bytes past its end. Most lines a preview tells come
    // this way. What InsertionStarts, one InsertionPart and InsertionEnds
    // for each tell, which is what it does unless a listener tells them
    // faster.
    struct Line {
        std::uint64_t number;
        const char* text;
        std::size_t size;
    };
    virtual void InsertedLines(const std::string& templateName, std::span<const Line> lines)
    {
        for (const Line& line : lines) {
            InsertionStarts(templateName, line.number);
            InsertionPart({line.text, line.size});
            InsertionEnds();
        }
    }
};

// Makes every check GenerateProjectFiles(projectName, existing) makes, and
// fails as it would with the same exception, as far as a failure can be
// known without writing (a full disk cannot); then tells the listener what
// the run would write. Reads both templates through the run's own copy
// loop, in the run's memory, and touches no file.
void PreviewProjectFiles(const std::string& projectName, Existing existing, PreviewListener& listener);

}  // namespace varnholm
