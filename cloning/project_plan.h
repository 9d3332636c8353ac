// What a run of the command and a preview of it share: the two phases for a
// project name, the checks made before any file is touched, and where a line
// gets the name.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "line_files.h"
#include "project_generation.h"

namespace varnholm::plan {

struct Phase {
    std::string templateName;
    std::string outputName;
    std::span<const std::string_view> markers;
};

// Refuses, before anything is looked at on disk, an output that is a device
// (EDeviceName) or one of the templates (ETemplateOverwrite).
void RefuseUnsafeOutputs(std::initializer_list<std::string> outputs, std::initializer_list<std::string> templates);

// The workspace phase, then the project phase. Throws, before anything is
// looked at on disk beyond the names, EDeviceName, ETemplateOverwrite or
// EOutputsSameFile.
std::array<Phase, 2> PhasesFor(const std::string& projectName);

// Opens each phase's template into its reader, so both are known to be there
// and readable. Throws EInOutError for a template that cannot be opened.
void OpenTemplates(const std::array<Phase, 2>& phases, std::array<LineReader, 2>& readers);

// Looks at each output, in the order a run makes them, without touching it:
// whether a file is there now. Throws EInOutError with the code making it
// would fail with, where that can be known beforehand, and with
// Existing::kKeep, EOutputExists for an output that is there.
std::array<bool, 2> ProbeOutputs(const std::array<Phase, 2>& phases, Existing existing);

// A phase's markers, with what finding them needs worked out once rather
// than once a line.
class MarkerSearch {
public:
    explicit MarkerSearch(std::span<const std::string_view> markers);

    // Where the name goes into the line: in front of the first occurrence of
    // the first marker (in list order) the line contains; npos for none.
    // Here, as it runs once a line.
    std::size_t InsertionPoint(std::string_view line) const
    {
        if (sharedFirstByte_ < 0) return InsertionPointOfEach(line);
        // Markers that all start alike (".d79", ".sim", ...) are looked for
        // in one pass over the line rather than one pass each: at every
        // candidate, the markers that come before the best one found so far.
        const char* const begin = line.data();
        const char* const end = begin + line.size();
        std::size_t best = markers_.size();
        std::size_t position = std::string_view::npos;
        for (const char* at = begin; best > 0; ++at) {
            at = static_cast<const char*>(std::memchr(at, sharedFirstByte_, static_cast<std::size_t>(end - at)));
            if (at == nullptr) break;
            for (std::size_t i = 0; i < best; ++i) {
                if (StartsWith(at, end, markers_[i])) {
                    best = i;
                    position = static_cast<std::size_t>(at - begin);
                    break;
                }
            }
        }
        return position;
    }

private:
    // The first byte at `at` is known to be the marker's first.
    static bool StartsWith(const char* at, const char* end, std::string_view marker)
    {
        if (static_cast<std::size_t>(end - at) < marker.size()) return false;
        // Markers are mostly a dot and three letters: those in one comparison.
        if (marker.size() == sizeof(std::uint32_t)) {
            std::uint32_t candidate;
            std::uint32_t wanted;
            std::memcpy(&candidate, at, sizeof candidate);
            std::memcpy(&wanted, marker.data(), sizeof wanted);
            return candidate == wanted;
        }
        std::size_t same = 1;
        while (same < marker.size() && at[same] == marker[same]) ++same;
        return same == marker.size();
    }
    // One search for each marker in turn, for markers that do not all start alike.
    std::size_t InsertionPointOfEach(std::string_view line) const;

    std::span<const std::string_view> markers_;
    int sharedFirstByte_;  // the byte every marker starts with, or -1
};

}  // namespace varnholm::plan
