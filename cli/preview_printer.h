// What --dry-run prints: the outputs a run would write, then each template
// line that would get the name, as FILE:LINE: TEXT.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "project_preview.h"

namespace varnholm::cli {

// Control bytes (below 32, and 127; where text is UTF-8 also the C1
// controls, as characters or as stray bytes 128 to 159) as \xHH, so that no
// line of a template nor a name can drive the terminal it is shown on; every
// other byte as it is.
void WriteEscaped(std::ostream& out, std::string_view bytes);

class PreviewPrinter : public PreviewListener {
public:
    explicit PreviewPrinter(std::ostream& out) : out_(out) {}

    // "would create NAME.eww from ProgA.eww" or "would replace ...".
    void Output(const std::string& outputName, const std::string& templateName, bool replaces) override;
    // "NAME.eww has 2 names: the file changes under every one".
    void OutputHasOtherNames(const std::string& outputName, std::uint64_t names) override;
    // "ProgA.eww:12: project = NAME.ewp", the line as the output would hold it.
    void InsertionStarts(const std::string& templateName, std::uint64_t lineNumber) override;
    // A character cut between two parts of a long line is held back until
    // its last byte comes, so that it is shown as the output holds it.
    void InsertionPart(std::string_view bytes) override;
    void InsertionEnds() override;

private:
    std::ostream& out_;
    std::string cutCharacter_;  // the first bytes of a character the last part ended in
};

}  // namespace varnholm::cli
