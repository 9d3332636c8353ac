// Clones an arbitrary template with an arbitrary project name and compares
// the output with what the reference model says it must be.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "in_out_error.h"
#include "project_generation.h"
#include "reference_lines.h"

namespace {

// Independent of the command's own search: a straightforward scan per marker.
std::string ExpectedOutput(const std::string& templateBytes, const std::string& name)
{
    static const char* const markers[] = {".d79", ".a79", ".sim", ".bin"};
    std::string out;
    for (std::string line : varnholm::fuzz::ReferenceLines(templateBytes)) {
        for (const char* marker : markers) {
            const std::string m = marker;
            std::size_t at = std::string::npos;
            for (std::size_t i = 0; i + m.size() <= line.size(); ++i) {
                if (line.compare(i, m.size(), m) == 0) {
                    at = i;
                    break;
                }
            }
            if (at != std::string::npos) {
                line.insert(at, name);
                break;
            }
        }
        out += line + "\r\n";
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    static const std::string templatePath = varnholm::fuzz::ScratchPath("template");
    static const std::string outputPath = varnholm::fuzz::ScratchPath("output");
    const std::size_t nameLength = std::min<std::size_t>(data[0] % 16, size - 1);
    const std::string name(reinterpret_cast<const char*>(data + 1), nameLength);
    const std::string templateBytes(reinterpret_cast<const char*>(data + 1 + nameLength), size - 1 - nameLength);
    varnholm::fuzz::WriteWhole(templatePath, templateBytes);

    try {
        varnholm::CloneTemplate(templatePath, outputPath, name, varnholm::kProjectMarkers);
    } catch (const varnholm::EInOutError& e) {
        // Nothing here should fail; say what held the file before stopping.
        std::fprintf(stderr, "%s: %s\n", e.FileName().c_str(), e.what());
        std::system("cat /proc/locks; ls -l /proc/$PPID/fd");
        std::abort();
    }

    std::ifstream in(outputPath, std::ios::binary);
    const std::string output((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (output != ExpectedOutput(templateBytes, name)) std::abort();
    return 0;
}
