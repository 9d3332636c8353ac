/*
 * Turns the argument list into a CommandLine record, and holds the usage, help and version texts.
 * Parser walks the arguments once, handing each option to a helper that writes into the shared
 * record, while words that are not options are gathered as operands and judged after the walk. A
 * helper ends the walk by setting an action other than kRun, so the first usage error, help or
 * version reached decides the result. Nothing is printed here; the caller acts on the record.
 */
#include "command_line.h"

#include <array>
#include <vector>

namespace varnholm::cli {
namespace {

// One row of the option table. Matching hands out pointers to these rows, which stay valid because
// the table is a constant at namespace scope.
struct LongOption {
    std::string_view name;
    // True means a value must follow, after "=" or as the next argument; false means that even an
    // empty value, as in "--dry-run=", is refused.
    bool takesValue;
};

// No short forms but -C: -n means opposite things to cp and to rsync.
constexpr std::array<LongOption, 5> kLongOptions = {{
    {"directory", true},
    {"dry-run", false},
    {"no-clobber", false},
    {"help", false},
    {"version", false},
}};

// The long options that `given` names: the one it spells out, or every one
// it is a prefix of.
std::vector<const LongOption*> Matching(std::string_view given)
{
    std::vector<const LongOption*> found;
    for (const LongOption& option : kLongOptions) {
        // An exact name wins alone, so an option stays reachable even if its name is also the
        // start of a longer one.
        if (option.name == given) return {&option};
        // "di" finds only directory, while "d" finds directory and dry-run. An empty name, from
        // "--=x", is a prefix of every option and so comes out as ambiguous.
        if (option.name.starts_with(given)) found.push_back(&option);
    }
    return found;
}

// In quotes, as getopt names what it finds wrong: `prefix` then `text`.
std::string Quoted(std::string_view prefix, std::string_view text)
{
    std::string quoted;
    // The 2 is for the two quotes.
    quoted.reserve(prefix.size() + text.size() + 2);
    quoted.append(1, '\'').append(prefix).append(text).append(1, '\'');
    return quoted;
}

// Every usage message, in getopt_long's words where it has them; the one
// place they are written, so that EveryUsageMessage lists them all.
namespace usage {
std::string MissingName() { return "missing project name"; }
std::string ExtraOperand(std::string_view operand) { return "extra operand " + Quoted("", operand); }
std::string Unrecognized(std::string_view body) { return "unrecognized option " + Quoted("--", body); }
std::string Ambiguous(std::string_view body, const std::vector<const LongOption*>& found)
{
    // `body` is quoted as typed, with any "=value"; the candidates follow in table order, so "--d"
    // ends in "'--directory' '--dry-run'".
    std::string problem = "option " + Quoted("--", body) + " is ambiguous; possibilities:";
    for (const LongOption* option : found) problem.append(" ").append(Quoted("--", option->name));
    return problem;
}
std::string NoArgumentAllowed(std::string_view name)
{
    return "option " + Quoted("--", name) + " doesn't allow an argument";
}
std::string RequiresArgument(std::string_view name) { return "option " + Quoted("--", name) + " requires an argument"; }
std::string InvalidShort(std::string_view letter) { return "invalid option -- " + Quoted("", letter); }
std::string ShortRequiresArgument() { return "option requires an argument -- 'C'"; }
std::string EmptyFolder() { return "the folder given with -C is empty"; }
}  // namespace usage

// Holds the state of one parse: the helpers move at_ and fill line_, and nothing resets line_, so
// each parse takes a new Parser.
class Parser {
public:
    explicit Parser(std::span<const std::string> args) : args_(args) {}

    CommandLine Parse()
    {
        // One role for each argument, at the same index. Arguments the walk doesn't reach keep
        // kOther.
        line_.roles.assign(args_.size(), CommandLine::Role::kOther);
        std::vector<std::size_t> operands;
        for (at_ = 0; at_ < args_.size() && line_.action == CommandLine::Action::kRun; ++at_) {
            const std::string_view arg = args_[at_];
            if (arg == "--") {
                // Steps past "--" itself, then takes the rest as operands, even those that start
                // with a dash.
                for (++at_; at_ < args_.size(); ++at_) operands.push_back(at_);
                break;
            }
            if (arg.starts_with("--")) {
                LongOptionAt(arg.substr(2));
            } else if (arg.size() > 1 && arg[0] == '-') {
                // A lone "-" and an empty argument fail the size test and become operands, so
                // `letters` holds at least one byte here.
                ShortOptionsAt(arg.substr(1));
            } else {
                operands.push_back(at_);
            }
        }
        // Set before the action is looked at, so the name's role is known even when the walk ended
        // early in help or an error.
        if (!operands.empty()) line_.roles[operands[0]] = CommandLine::Role::kProjectName;
        // What ended the walk goes before the operand checks: "--help" needs no project name.
        if (line_.action != CommandLine::Action::kRun) return line_;
        if (operands.empty()) return Wrong(usage::MissingName());
        if (operands.size() > 1) return Wrong(usage::ExtraOperand(args_[operands[1]]));
        // Checked after the walk because the last folder given counts: an empty -C followed by "-C
        // out" is accepted.
        if (line_.hasDirectory && line_.directory.empty()) return Wrong(usage::EmptyFolder());
        line_.projectName = args_[operands[0]];
        return line_;
    }

private:
    void LongOptionAt(std::string_view body)
    {
        // Only the first "=" splits, so "directory=a=b" gives the folder "a=b". Without one,
        // `equals` is npos and substr takes the whole body as the name.
        const std::size_t equals = body.find('=');
        const std::string_view name = body.substr(0, equals);
        const std::vector<const LongOption*> found = Matching(name);
        if (found.empty()) {
            Wrong(usage::Unrecognized(body));
            return;
        }
        if (found.size() > 1) {
            Wrong(usage::Ambiguous(body, found));
            return;
        }
        const LongOption& option = *found.front();
        if (!option.takesValue) {
            if (equals != std::string_view::npos) {
                // A value might turn the flag off, and a real run be done
                // where a preview was meant.
                Wrong(usage::NoArgumentAllowed(option.name));
                return;
            }
            Flag(option.name);
            return;
        }
        if (equals != std::string_view::npos) {
            Directory(body.substr(equals + 1));
        } else if (at_ + 1 < args_.size()) {
            // Takes the next argument whatever it looks like, even "--" or another option. Moving
            // at_ first puts the folder's role on the value and keeps the walk from reading it
            // again.
            Directory(args_[++at_]);
        } else {
            Wrong(usage::RequiresArgument(option.name));
        }
    }

    void ShortOptionsAt(std::string_view letters)
    {
        // -C is the only short option; its value is the rest of the word or the next one.
        if (letters[0] != 'C') {
            Wrong(usage::InvalidShort(letters.substr(0, 1)));
        } else if (letters.size() > 1) {
            // The rest is taken as it stands: "-C=out" names the folder "=out".
            Directory(letters.substr(1));
        } else if (at_ + 1 < args_.size()) {
            Directory(args_[++at_]);
        } else {
            Wrong(usage::ShortRequiresArgument());
        }
    }

    // `name` is the full name from the table, not what was typed, so "--dry" sets dryRun too.
    void Flag(std::string_view name)
    {
        if (name == "dry-run") line_.dryRun = true;
        if (name == "no-clobber") line_.noClobber = true;
        // As in GNU tools, help and version are given as soon as they are
        // asked for: what follows is not looked at.
        if (name == "help") Done(CommandLine::Action::kHelp);
        if (name == "version") Done(CommandLine::Action::kVersion);
    }

    // The folder, in the argument at_ (which may hold the option too).
    void Directory(std::string_view directory)
    {
        // at_ must already be on the argument that holds the folder, so callers move it before the
        // call.
        line_.roles[at_] = CommandLine::Role::kFolder;
        line_.hasDirectory = true;
        line_.directory = directory;
    }

    // Records the problem and, through the action, stops the walk. The option helpers ignore the
    // returned copy; Parse returns it for the errors it finds itself.
    CommandLine Wrong(std::string problem)
    {
        line_.action = CommandLine::Action::kUsageError;
        line_.problem = std::move(problem);
        return line_;
    }

    CommandLine Done(CommandLine::Action action)
    {
        line_.action = action;
        return line_;
    }

    // A view only: the caller's strings must outlive the parse. The record keeps its own copies of
    // the folder and the name.
    std::span<const std::string> args_;
    // Index of the argument being read; the helpers advance it when an option uses up the next
    // one.
    std::size_t at_ = 0;
    CommandLine line_;
};

}  // namespace

CommandLine ParseCommandLine(std::span<const std::string> args) { return Parser(args).Parse(); }

std::vector<std::string> EveryUsageMessage()
{
    // Kept in step with the usage functions by hand: a new message needs a call here. "d" serves
    // as the ambiguous example because two table names start with it.
    return {usage::MissingName(),
            usage::ExtraOperand("X"),
            usage::Unrecognized("xyz"),
            usage::Ambiguous("d", Matching("d")),
            usage::NoArgumentAllowed("dry-run"),
            usage::RequiresArgument("directory"),
            usage::InvalidShort("x"),
            usage::ShortRequiresArgument(),
            usage::EmptyFolder()};
}

std::string_view HelpText()
{
    // The options are written out here apart from kLongOptions, so a change to the table needs one
    // here as well.
    return "Usage: varnholm-cli [OPTION]... [--] PROJECT-NAME\n"
           "Make PROJECT-NAME.eww and PROJECT-NAME.ewp from the templates ProgA.eww and\n"
           "ProgA.ewp in the working folder, with PROJECT-NAME inserted in front of the\n"
           "first marker of each line: .ewp in the workspace template; .d79, or else\n"
           ".a79, .sim or .bin in the project template. Every line ends in CR LF.\n"
           "\n"
           "PROJECT-NAME is used exactly as given, spaces included, and may be empty; a\n"
           "slash or backslash in it is a folder below the working folder. Put -- before\n"
           "a name that starts with -.\n"
           "\n"
           "Options:\n"
           "  -C, --directory=DIR  work in DIR instead of the working folder (\\ and / both\n"
           "                         separate folders)\n"
           "      --dry-run        make every check a run makes, then print the files it\n"
           "                         would write (and whether each replaces one) and, as\n"
           "                         FILE:LINE: TEXT, each template line that would get\n"
           "                         the name; create, cut or write no file\n"
           "      --no-clobber     replace no file: when PROJECT-NAME.eww or\n"
           "                         PROJECT-NAME.ewp exists, stop before anything is\n"
           "                         touched\n"
           "      --help           display this help and exit\n"
           "      --version        output version information and exit\n"
           "\n"
           "Exit status:\n"
           " 0  if the files were generated (or, with --dry-run, would be),\n"
           " 1  if a file operation failed or --no-clobber found an output,\n"
           " 2  if the command line is wrong.\n"
           "A --dry-run that would fail fails the same way, touching nothing.\n"
           "\n"
           "Report bugs to <varnholm@example.org>.\n";
}

std::string VersionText()
{
    // VARNHOLM_VERSION must expand to a string literal, since it is joined to its neighbours at
    // compile time.
    return "varnholm-cli (Varnholm) " VARNHOLM_VERSION
           "\n"
           "Copyright (C) 2026 the Varnholm authors.\n"
           "License MIT: <https://opensource.org/license/mit>.\n"
           "This is free software: you are free to change and redistribute it.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n";
}

}  // namespace varnholm::cli
