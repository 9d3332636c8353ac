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
// would destroy that template before it is read.
void RefuseTemplateOverwrite(std::initializer_list<std::string> outputs,
                             std::initializer_list<std::string> templates)
{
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

}  // namespace

void CloneTemplate(const std::string& templateName, const std::string& outputName,
                   const std::string& projectName, std::span<const std::string_view> markers)
{
    RefuseTemplateOverwrite({outputName}, {templateName});
    LineWriter::CreateEmpty(outputName);
    LineWriter writer;
    writer.OpenForAppend(outputName);
    LineReader reader;
    reader.Open(templateName);
    std::string line;
    while (!reader.AtEnd()) {
        reader.ReadLine(line);
        WriteWithNameInserted(writer, line, projectName, markers);
    }
    reader.Close();
    writer.Close();
}

std::string GenerateProjectFiles(const std::string& projectName)
{
    const std::string workspaceTemplate(kWorkspaceTemplate);
    const std::string projectTemplate(kProjectTemplate);
    const std::string workspaceOutput = projectName + std::string(kWorkspaceSuffix);
    const std::string projectOutput = projectName + std::string(kProjectSuffix);
    RefuseTemplateOverwrite({workspaceOutput, projectOutput}, {workspaceTemplate, projectTemplate});
    // Otherwise the project file would silently replace the workspace file.
    if (OneFile(workspaceOutput, projectOutput)) throw EOutputsSameFile(workspaceOutput, projectOutput);

    CloneTemplate(workspaceTemplate, workspaceOutput, projectName, kWorkspaceMarkers);
    CloneTemplate(projectTemplate, projectOutput, projectName, kProjectMarkers);
    return projectName + std::string(kSuccessSuffix);
}

}  // namespace varnholm
