// A preview of the command: every check a run makes, then what the run would
// write, without creating, cutting or writing any file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "line_bytes.h"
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
    // Lines of the template as the copy of whole lines makes them, many at
    // once: `lines` as the output would hold them, each ended by CR LF, the
    // first of them line `number`; `names` where in them each name put in
    // starts, in order, `nameSize` bytes each (a name may hold a CR). Tells
    // the lines that got one as InsertionStarts, one InsertionPart and
    // InsertionEnds for each would, which is what it does unless a listener
    // tells them faster, and returns the number of the line after the
    // last. `lines` may be read kInsertionReadPast bytes past its end, and
    // none of them holds more than kLongestWholeLine bytes and the name.
    // Most lines a preview tells come this way.
    static constexpr std::size_t kLongestWholeLine = kLineWindowSize;
    virtual std::uint64_t InsertedLines(const std::string& templateName, std::uint64_t number, std::string_view lines,
                                        std::span<const char* const> names, std::size_t nameSize);
    // For a listener that tells them faster: the lines that end among the
    // bytes from `from` to `to` (which may be read a vector past `to`), how
    // many, and where the line after them starts, `start` as it was for none.
    static std::uint64_t CountLines(const char* from, const char* to, const char*& start);
};

// Makes every check GenerateProjectFiles(projectName, existing) makes, and
// fails as it would with the same exception, as far as a failure can be
// known without writing (a full disk cannot); then tells the listener what
// the run would write. Reads both templates through the run's own copy
// loop, in the run's memory, and touches no file.
void PreviewProjectFiles(const std::string& projectName, Existing existing, PreviewListener& listener);

}  // namespace varnholm
