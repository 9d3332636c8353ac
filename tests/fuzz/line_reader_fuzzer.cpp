// Reads arbitrary bytes with LineReader and compares every line with the
// reference model.
#include <cstdint>
#include <cstdlib>

#include "line_files.h"
#include "reference_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string path = varnholm::fuzz::ScratchPath("lines");
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    varnholm::fuzz::WriteWhole(path, bytes);

    varnholm::LineReader reader;
    reader.Open(path);
    std::vector<std::string> lines;
    std::string line;
    while (!reader.AtEnd()) {
        reader.ReadLine(line);
        lines.push_back(line);
    }
    reader.Close();
    if (lines != varnholm::fuzz::ReferenceLines(bytes)) std::abort();
    return 0;
}
