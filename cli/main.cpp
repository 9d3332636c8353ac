// varnholm-cli: the cloning command without the window, for scripts and for
// machines with no display.

#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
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
                   "(may be empty; put -- before a name that starts with -)")
        ->required();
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

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Help and version print and succeed; every other parse error is a usage error.
        return app.exit(e) == 0 ? 0 : kExitUsage;
    }

    if (!directory.empty()) {
        std::error_code error;
        // The same separators as in project names.
        std::filesystem::current_path(varnholm::os::NativeName(directory), error);
        if (error) {
            std::cerr << "varnholm-cli: " << directory << ": " << error.message() << '\n';
            return kExitFailure;
        }
    }

    try {
        const varnholm::Existing existing = noClobber ? varnholm::Existing::kKeep : varnholm::Existing::kReplace;
        if (dryRun) {
            varnholm::cli::PreviewPrinter printer(std::cout);
            varnholm::PreviewProjectFiles(projectName, existing, printer);
            std::cout << std::flush;
        } else {
            std::cout << varnholm::GenerateProjectFiles(projectName, existing) << '\n' << std::flush;
        }
    } catch (const varnholm::EInOutError& e) {
        std::cerr << "varnholm-cli: " << e.FileName() << ": " << e.Message() << '\n';
        return kExitFailure;
    } catch (const std::exception& e) {
        std::cerr << "varnholm-cli: " << e.what() << '\n';
        return kExitFailure;
    }
    if (!std::cout) {
        std::cerr << "varnholm-cli: write error on standard output\n";
        return kExitFailure;
    }
    return 0;
}

}  // namespace

#ifdef _WIN32
// Windows hands the command line over as Unicode. Each argument goes into the
// code page exactly, or the run stops: the system's own narrow arguments
// would carry look-alikes of the characters it cannot hold.
int wmain(int argc, wchar_t** wideArgv)
{
    std::vector<std::string> args;
    args.emplace_back("varnholm-cli");  // the program's own path plays no part
    for (int i = 1; i < argc; ++i) {
        try {
            args.push_back(varnholm::ToCodePageExactly(
                wideArgv[i], i == argc - 1 ? "The project name" : "Argument " + std::to_string(i)));
        } catch (const varnholm::Exception& e) {
            std::cerr << "varnholm-cli: " << e.what() << '\n';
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
