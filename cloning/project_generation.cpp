#include "project_generation.h"

#include "in_out_error.h"
#include "line_files.h"
#include "project_plan.h"

namespace varnholm {
namespace {

// Writes the line with the name in front of the first occurrence of the
// first marker it contains, without copying the line.
void WriteWithNameInserted(LineWriter& writer, std::string_view line, std::string_view projectName,
                           const plan::MarkerSearch& markers)
{
    const std::size_t position = markers.InsertionPoint(line);
    if (position == std::string_view::npos) {
        writer.WriteLine(line);
    } else {
        writer.WriteLine(line.substr(0, position), projectName, line.substr(position));
    }
}

// Copies from a template that is open already to the output, which is made
// (or cut) only now; with Existing::kKeep it must be new.
void CopyWithNameInserted(LineReader& reader, const std::string& outputName, const std::string& projectName,
                          std::span<const std::string_view> markers, Existing existing = Existing::kReplace)
{
    if (existing == Existing::kKeep) {
        // Made exclusively: a file that appeared since the check is kept too.
        LineWriter::CreateNew(outputName);
    } else {
        LineWriter::CreateEmpty(outputName);
    }
    LineWriter writer;
    writer.OpenForAppend(outputName);
    const plan::MarkerSearch search(markers);
    std::string storage;  // for lines longer than the reader's window
    while (!reader.AtEnd()) WriteWithNameInserted(writer, reader.ReadLineView(storage), projectName, search);
    reader.Close();
    writer.Close();
}

}  // namespace

// The template is opened first: when it is missing or cannot be read, the
// output, and whatever the user had under its name, stays as it was.
void CloneTemplate(const std::string& templateName, const std::string& outputName, const std::string& projectName,
                   std::span<const std::string_view> markers)
{
    plan::RefuseUnsafeOutputs({outputName}, {templateName});
    LineReader reader;
    reader.Open(templateName);
    CopyWithNameInserted(reader, outputName, projectName, markers);
}

std::string GenerateProjectFiles(const std::string& projectName)
{
    return GenerateProjectFiles(projectName, Existing::kReplace);
}

std::string GenerateProjectFiles(const std::string& projectName, Existing existing)
{
    const std::array<plan::Phase, 2> phases = plan::PhasesFor(projectName);
    // Both templates are open, and so known to be there and readable, before
    // any output is made or cut: a missing one changes no file at all. Held
    // open, they also cannot be changed by others while the outputs are made.
    std::array<LineReader, 2> readers;
    plan::OpenTemplates(phases, readers);
    if (existing == Existing::kKeep) plan::ProbeOutputs(phases, existing);
    for (std::size_t i = 0; i < phases.size(); ++i) {
        CopyWithNameInserted(readers[i], phases[i].outputName, projectName, phases[i].markers, existing);
    }
    return projectName + std::string(kSuccessSuffix);
}

}  // namespace varnholm
