#include "project_generation.h"

#include "in_out_error.h"
#include "line_files.h"
#include "os_file.h"

namespace varnholm {
namespace {

// The same file: the same directory entry (whether or not it exists yet),
// or one file reached through a link or another letter case.
bool OneFile(const std::string& first, const std::string& second)
{
    return os::SameEntry(first, second) || os::SameFile(first, second);
}

// Creating an output empties it, so an output that is one of the templates
// would destroy that template before it is read. An output the system would
// take for a device is refused first, before anything looks at it.
void RefuseUnsafeOutputs(std::initializer_list<std::string> outputs, std::initializer_list<std::string> templates)
{
    for (const std::string& output : outputs) {
        const std::string device = os::DeviceName(output);
        if (!device.empty()) throw EDeviceName(output, device);
    }
    for (const std::string& output : outputs) {
        for (const std::string& templateName : templates) {
            if (OneFile(output, templateName)) throw ETemplateOverwrite(templateName, output);
        }
    }
}

// Writes the line with the name in front of the first occurrence of the
// first marker it contains, without copying the line.
void WriteWithNameInserted(LineWriter& writer, std::string_view line, std::string_view projectName,
                           std::span<const std::string_view> markers)
{
    for (const std::string_view marker : markers) {
        const std::size_t position = line.find(marker);
        if (position == std::string_view::npos) continue;
        writer.WriteLine({line.substr(0, position), projectName, line.substr(position)});
        return;
    }
    writer.WriteLine(line);
}

// Copies from a template that is open already to the output, which is made
// (or cut) only now.
void CopyWithNameInserted(LineReader& reader, const std::string& outputName, const std::string& projectName,
                          std::span<const std::string_view> markers)
{
    LineWriter::CreateEmpty(outputName);
    LineWriter writer;
    writer.OpenForAppend(outputName);
    std::string line;
    while (!reader.AtEnd()) {
        reader.ReadLine(line);
        WriteWithNameInserted(writer, line, projectName, markers);
    }
    reader.Close();
    writer.Close();
}

}  // namespace

// The template is opened first: when it is missing or cannot be read, the
// output, and whatever the user had under its name, stays as it was.
void CloneTemplate(const std::string& templateName, const std::string& outputName,
                   const std::string& projectName, std::span<const std::string_view> markers)
{
    RefuseUnsafeOutputs({outputName}, {templateName});
    LineReader reader;
    reader.Open(templateName);
    CopyWithNameInserted(reader, outputName, projectName, markers);
}

std::string GenerateProjectFiles(const std::string& projectName)
{
    const std::string workspaceTemplate(kWorkspaceTemplate);
    const std::string projectTemplate(kProjectTemplate);
    const std::string workspaceOutput = projectName + std::string(kWorkspaceSuffix);
    const std::string projectOutput = projectName + std::string(kProjectSuffix);
    RefuseUnsafeOutputs({workspaceOutput, projectOutput}, {workspaceTemplate, projectTemplate});
    // Otherwise the project file would silently replace the workspace file.
    if (OneFile(workspaceOutput, projectOutput)) throw EOutputsSameFile(workspaceOutput, projectOutput);

    // Both templates are open, and so known to be there and readable, before
    // any output is made or cut: a missing one changes no file at all. Held
    // open, they also cannot be changed by others while the outputs are made.
    LineReader workspaceReader;
    workspaceReader.Open(workspaceTemplate);
    LineReader projectReader;
    projectReader.Open(projectTemplate);
    CopyWithNameInserted(workspaceReader, workspaceOutput, projectName, kWorkspaceMarkers);
    CopyWithNameInserted(projectReader, projectOutput, projectName, kProjectMarkers);
    return projectName + std::string(kSuccessSuffix);
}

}  // namespace varnholm
