// Reads arbitrary bytes with LineReader, whole lines and in pieces, and
// compares every line with the reference model.
#include <cstdint>
#include <cstdlib>

#include "line_files.h"
#include "reference_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string path = varnholm::fuzz::ScratchPath("lines");
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    varnholm::fuzz::WriteWhole(path, bytes);

    const std::vector<std::string> reference = varnholm::fuzz::ReferenceLines(bytes);
    // Whole lines, through ReadLine.
    varnholm::LineReader reader;
    reader.Open(path);
    std::vector<std::string> lines;
    while (!reader.AtEnd()) lines.push_back(reader.ReadLine());
    reader.Close();
    if (lines != reference) std::abort();

    // The same in pieces, as the copy reads them: joined, the same lines.
    reader.Open(path);
    lines.clear();
    while (!reader.AtEnd()) {
        std::string joined(reader.ReadLinePiece());
        while (reader.LineGoesOn()) joined += reader.ReadNextPiece();
        lines.push_back(joined);
    }
    reader.Close();
    if (lines != reference) std::abort();
    return 0;
}
