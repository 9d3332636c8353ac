// varnholm-cli: the cloning command without the window, for scripts and for
// machines with no display.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "command_line.h"
#include "file_rules.h"
#include "in_out_error.h"
#include "os_process.h"
#include "preview_printer.h"
#include "project_generation.h"
#include "project_preview.h"

#ifdef _WIN32
#include "code_page.h"
#include "console_text.h"
#endif

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
// What a shell reports for a program a signal ended: 128 and its number.
constexpr int kExitSignalBase = 128;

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
        if (const std::int32_t code = varnholm::files::ChangeDirectory(line.directory)) {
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
            std::string message;
            {
                const varnholm::os::StopSignalsEndTheRun stopsEndTheRun;
                message = varnholm::GenerateProjectFiles(line.projectName, existing);
            }
            // The name as typed, so escaped as every other line printed.
            varnholm::cli::WriteEscaped(std::cout, message);
            std::cout << '\n';
        }
    } catch (const varnholm::EStopped& e) {
        PrintError(e.what());
        return kExitSignalBase + e.Signal();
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

// The argument as near as the code page comes, for the parser to tell what
// it is where it holds a character the code page lacks: that becomes '?',
// which no option's name holds, so that every option, "--" and "=" stays
// where it was.
std::string Nearly(const wchar_t* arg)
{
    std::string near;
    for (const wchar_t* c = arg; *c != L'\0'; ++c) near += *c < 0x80 ? static_cast<char>(*c) : '?';
    return near;
}

// What an argument is, for a message about it, as the parser took it.
std::string WhatArgumentIs(varnholm::cli::CommandLine::Role role, int which)
{
    using Role = varnholm::cli::CommandLine::Role;
    if (role == Role::kFolder) return "The folder name given with -C";
    if (role == Role::kProjectName) return "The project name";
    return "Argument " + std::to_string(which);
}

}  // namespace

int wmain(int argc, wchar_t** wideArgv)
{
    varnholm::os::PrepareProcess();
    varnholm::cli::PrintCharactersToConsoles();
    std::vector<std::string> args;
    args.emplace_back("varnholm-cli");  // the program's own path plays no part
    // Each argument into the code page exactly; where one cannot be, a near
    // copy stands in until the parser has said what it is.
    std::vector<int> inexact;
    for (int i = 1; i < argc; ++i) {
        try {
            args.push_back(varnholm::ToCodePageExactly(wideArgv[i]));
        } catch (const varnholm::Exception&) {
            args.push_back(Nearly(wideArgv[i]));
            inexact.push_back(i);
        }
    }
    // The parser says what each argument is, by the same rules as on every
    // system: help, version and a wrong command line are answered as there,
    // whatever the arguments hold.
    const varnholm::cli::CommandLine line =
        varnholm::cli::ParseCommandLine(std::span<const std::string>(args).subspan(1));
    if (line.action == varnholm::cli::CommandLine::Action::kRun && !inexact.empty()) {
        const int i = inexact.front();
        try {
            (void)varnholm::ToCodePageExactly(wideArgv[i],
                                              WhatArgumentIs(line.roles[static_cast<std::size_t>(i - 1)], i));
        } catch (const varnholm::Exception& e) {
            PrintError(e.what());
        }
        return kExitFailure;
    }
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    return Main(argc, argv.data());
}
#else
int main(int argc, char** argv)
{
    varnholm::os::PrepareProcess();
    return Main(argc, argv);
}
#endif
