// varnholm-cli: the cloning command without the window, for scripts and for
// machines with no display.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "command_line.h"
#include "in_out_error.h"
#include "os_file.h"
#include "preview_printer.h"
#include "project_generation.h"
#include "project_preview.h"

#ifdef _WIN32
#include "code_page.h"
#endif

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// One line of an error on standard error, with the program's name in front;
// names and messages may hold any byte of a project name, so control bytes
// go out escaped and never drive the terminal.
void PrintError(std::string_view subject, std::string_view message = {})
{
    std::cerr << "varnholm-cli: ";
    varnholm::cli::WriteEscaped(std::cerr, subject);
    if (!message.empty()) {
        std::cerr << ": ";
        varnholm::cli::WriteEscaped(std::cerr, message);
    }
    std::cerr << '\n';
}

// Standard output could not take what was written (a full disk, a closed
// pipe): a script must not take the output for complete.
int WriteError()
{
    const int error = errno;
    PrintError("write error", error != 0 ? std::strerror(error) : "standard output cannot be written");
    return kExitFailure;
}

// Leaves errno as the failed write set it.
bool StandardOutputWritten()
{
    std::cout.flush();
    return std::cout && std::fflush(stdout) == 0 && !std::ferror(stdout);
}

int Main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    const varnholm::cli::CommandLine line = varnholm::cli::ParseCommandLine(args);
    using Action = varnholm::cli::CommandLine::Action;
    if (line.action == Action::kHelp || line.action == Action::kVersion) {
        // They succeed once they are written.
        errno = 0;
        if (line.action == Action::kHelp) {
            std::cout << varnholm::cli::HelpText();
        } else {
            std::cout << varnholm::cli::VersionText();
        }
        return StandardOutputWritten() ? 0 : WriteError();
    }
    if (line.action == Action::kUsageError) {
        PrintError(line.problem);
        std::cerr << "Try 'varnholm-cli --help' for more information.\n";
        return kExitUsage;
    }

    if (line.hasDirectory) {
        // In the words of every other failure, on every system.
        if (const std::int32_t code = varnholm::os::ChangeDirectory(line.directory)) {
            PrintError(line.directory, varnholm::InOutErrorMessage(code));
            return kExitFailure;
        }
    }

    errno = 0;
    try {
        const varnholm::Existing existing = line.noClobber ? varnholm::Existing::kKeep : varnholm::Existing::kReplace;
        if (line.dryRun) {
            varnholm::cli::PreviewPrinter printer(std::cout);
            varnholm::PreviewProjectFiles(line.projectName, existing, printer);
        } else {
            // The name as typed, so escaped as every other line printed.
            varnholm::cli::WriteEscaped(std::cout, varnholm::GenerateProjectFiles(line.projectName, existing));
            std::cout << '\n';
        }
    } catch (const varnholm::EInOutError& e) {
        PrintError(e.FileName(), e.Message());
        return kExitFailure;
    } catch (const std::exception& e) {
        PrintError(e.what());
        return kExitFailure;
    }
    return StandardOutputWritten() ? 0 : WriteError();
}

}  // namespace

#ifdef _WIN32
// Windows hands the command line over as Unicode. Each argument goes into the
// code page exactly, or the run stops: the system's own narrow arguments
// would carry look-alikes of the characters it cannot hold.
namespace {

// What an argument is, for a message about it: the folder of -C, the project
// name, or another argument by its number.
std::string WhatArgumentIs(int argc, wchar_t** args, int which)
{
    bool afterDashes = false;
    bool folderNext = false;
    for (int i = 1; i < argc; ++i) {
        const std::wstring_view arg = args[i];
        const bool option = !afterDashes && arg.size() > 1 && arg[0] == L'-';
        const bool folder =
            folderNext || (option && (arg.starts_with(L"--directory=") || (arg.starts_with(L"-C") && arg.size() > 2)));
        if (i == which) {
            if (folder) return "The folder name given with -C";
            if (!option && arg != L"--") return "The project name";
            return "Argument " + std::to_string(which);
        }
        folderNext = !folderNext && option && (arg == L"-C" || arg == L"--directory");
        if (!afterDashes && arg == L"--") afterDashes = true;
    }
    return "Argument " + std::to_string(which);
}

}  // namespace

int wmain(int argc, wchar_t** wideArgv)
{
    std::vector<std::string> args;
    args.emplace_back("varnholm-cli");  // the program's own path plays no part
    for (int i = 1; i < argc; ++i) {
        try {
            args.push_back(varnholm::ToCodePageExactly(wideArgv[i], WhatArgumentIs(argc, wideArgv, i)));
        } catch (const varnholm::Exception& e) {
            PrintError(e.what());
            return kExitFailure;
        }
    }
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    return Main(argc, argv.data());
}
#else
int main(int argc, char** argv) { return Main(argc, argv); }
#endif
