#include "project_generation.h"

#include "in_out_error.h"
#include "line_files.h"
#include "os_file.h"

namespace varnholm {
namespace {

// Creating an output empties it, so an output that is one of the templates
// (by name, through a link, or by letter case on such a file system) would
// destroy that template before it is read.
void RefuseTemplateOverwrite(std::initializer_list<std::string> outputs,
                             std::initializer_list<std::string> templates)
{
    for (const std::string& output : outputs) {
        for (const std::string& templateName : templates) {
            if (os::SameFile(output, templateName)) throw ETemplateOverwrite(templateName, output);
        }
    }
}

// The output line: `line` itself when no marker occurs, else the line with
// the name inserted, built in `scratch` so that its storage is reused.
const std::string& InsertBeforeMarker(const std::string& line, const std::string& projectName,
                                      std::initializer_list<std::string_view> markers,
                                      std::string& scratch)
{
    for (const std::string_view marker : markers) {
        const std::size_t position = std::string_view(line).find(marker);
        if (position == std::string_view::npos) continue;
        scratch.assign(line, 0, position);
        scratch += projectName;
        scratch.append(line, position);
        return scratch;
    }
    return line;
}

}  // namespace

void CloneTemplate(const std::string& templateName, const std::string& outputName,
                   const std::string& projectName, std::initializer_list<std::string_view> markers)
{
    RefuseTemplateOverwrite({outputName}, {templateName});
    LineWriter::CreateEmpty(outputName);
    LineWriter writer;
    writer.OpenForAppend(outputName);
    LineReader reader;
    reader.Open(templateName);
    std::string line;
    std::string scratch;
    while (!reader.AtEnd()) {
        reader.ReadLine(line);
        writer.WriteLine(InsertBeforeMarker(line, projectName, markers, scratch));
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

    CloneTemplate(workspaceTemplate, workspaceOutput, projectName, {".ewp"});
    CloneTemplate(projectTemplate, projectOutput, projectName, {".d79", ".a79", ".sim", ".bin"});
    return projectName + std::string(kSuccessSuffix);
}

}  // namespace varnholm
