// varnholm-cli: the cloning command without the window, for scripts and for
// machines with no display.

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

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

// An extra argument that stands before any "--" and starts with "-" is an
// option this program does not know, and is named as one, as GNU tools do;
// the others are arguments too many.
void RefuseExtras(std::vector<std::string> extras, int argc, char** argv)
{
    // The parser keeps the "--" that ends the options among them.
    const auto dashes = std::find(extras.begin(), extras.end(), "--");
    if (dashes != extras.end()) extras.erase(dashes);
    if (extras.empty()) return;
    for (int i = 1; i < argc && std::string_view(argv[i]) != "--"; ++i) {
        const std::string_view arg = argv[i];
        if (arg.size() > 1 && arg[0] == '-' && std::find(extras.begin(), extras.end(), arg) != extras.end()) {
            throw CLI::ExtrasError("unknown option '" + std::string(arg) + "'", CLI::ExitCodes::ExtrasError);
        }
    }
    throw CLI::ExtrasError(extras);
}

// A flag takes no value: the parser would read "--dry-run=0" as the flag
// turned off, and do a real run where the user may have meant a preview.
void RefuseFlagValues(int argc, char** argv)
{
    for (int i = 1; i < argc && std::string_view(argv[i]) != "--"; ++i) {
        const std::string_view arg = argv[i];
        for (const std::string_view flag : {"--dry-run", "--no-clobber", "--help", "--version"}) {
            if (arg.size() > flag.size() && arg.starts_with(flag) && arg[flag.size()] == '=') {
                throw CLI::ExtrasError("option '" + std::string(flag) + "' doesn't allow an argument",
                                       CLI::ExitCodes::ExtrasError);
            }
        }
    }
}

int Main(int argc, char** argv)
{
    CLI::App app{
        "Derives PROJECT-NAME.eww and PROJECT-NAME.ewp from the templates ProgA.eww and ProgA.ewp\n"
        "in the working directory, inserting PROJECT-NAME in front of the marker extensions.",
        "varnholm-cli"};
    std::string directory;
    std::string projectName;
    app.add_option("-C,--directory", directory,
                   "Work in DIR instead of the current directory (\\ and / both separate directories)")
        ->type_name("DIR")
        ->check([](const std::string& dir) { return dir.empty() ? std::string("DIR is empty") : std::string(); });
    app.add_option("PROJECT-NAME", projectName,
                   "Name inserted into the file names and lines, used exactly as given "
                   "(may be empty; put -- before a name that starts with -)");
    bool dryRun = false;
    bool noClobber = false;
    // No short forms: -n means opposite things to cp and to rsync.
    app.add_flag("--dry-run", dryRun,
                 "Make every check a run makes, then print the files it would write (and whether each "
                 "replaces one) and, as FILE:LINE: TEXT, each template line that would get the name; "
                 "create, cut or write no file");
    app.add_flag("--no-clobber", noClobber,
                 "Replace no file: when PROJECT-NAME.eww or PROJECT-NAME.ewp exists, stop before "
                 "anything is touched");
    app.set_version_flag("--version", "varnholm-cli " VARNHOLM_VERSION);
    app.footer(
        "Exit status: 0 on success, 1 when a file operation fails or --no-clobber finds an output, "
        "2 on a usage error. A --dry-run that would fail fails the same way, touching nothing.");

    // Arguments nothing takes are gathered and told of below, an unknown
    // option by its name, before a missing project name is.
    app.allow_extras();
    try {
        RefuseFlagValues(argc, argv);
        app.parse(argc, argv);
        RefuseExtras(app.remaining(), argc, argv);
        if (app.get_option("PROJECT-NAME")->count() == 0) throw CLI::RequiredError("PROJECT-NAME");
    } catch (const CLI::ParseError& e) {
        // Help and version print and succeed, once they are written.
        if (e.get_exit_code() == 0) {
            errno = 0;
            (void)app.exit(e, std::cout, std::cerr);
            return StandardOutputWritten() ? 0 : WriteError();
        }
        PrintError(e.what());
        std::cerr << "Try 'varnholm-cli --help' for more information.\n";
        return kExitUsage;
    }

    if (!directory.empty()) {
        // In the words of every other failure, on every system.
        if (const std::int32_t code = varnholm::os::ChangeDirectory(directory)) {
            PrintError(directory, varnholm::InOutErrorMessage(code));
            return kExitFailure;
        }
    }

    errno = 0;
    try {
        const varnholm::Existing existing = noClobber ? varnholm::Existing::kKeep : varnholm::Existing::kReplace;
        if (dryRun) {
            varnholm::cli::PreviewPrinter printer(std::cout);
            varnholm::PreviewProjectFiles(projectName, existing, printer);
        } else {
            std::cout << varnholm::GenerateProjectFiles(projectName, existing) << '\n';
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
