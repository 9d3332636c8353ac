// The command line of varnholm-cli, read as GNU programs read theirs
// (getopt_long's rules and words), alike on every system: options and the
// name in any order, "--" ends the options, a long option may be shortened
// to any prefix that names only it, and "-C DIR", "-CDIR", "--directory DIR"
// and "--directory=DIR" are one.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace varnholm::cli {

struct CommandLine {
    enum class Action { kRun, kHelp, kVersion, kUsageError };
    Action action = Action::kRun;
    // For kUsageError: what is wrong, in the words GNU tools use, without
    // the program's name.
    std::string problem;
    bool hasDirectory = false;
    std::string directory;
    bool dryRun = false;
    bool noClobber = false;
    std::string projectName;
    // What each argument was taken for, as far as the parser read them, for
    // a message about one of them: the folder of -C (also "-CDIR" and
    // "--directory=DIR" as a whole), the project name, or anything else.
    enum class Role { kOther, kFolder, kProjectName };
    std::vector<Role> roles;
};

// `args` without the program's own name.
CommandLine ParseCommandLine(std::span<const std::string> args);

// Every usage message the parser can give, one of each kind, with an
// example in place of what varies, as the manual page lists them.
std::vector<std::string> EveryUsageMessage();

// What --help and --version print, every line within 80 columns.
std::string_view HelpText();
std::string VersionText();

}  // namespace varnholm::cli
