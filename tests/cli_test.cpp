#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "line_files.h"
#include "scratch_directory.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace varnholm {
namespace {

namespace fs = std::filesystem;

struct Outcome {
    int exitCode;
    std::string out;
    std::string err;
};

std::string CliPath()
{
#ifdef _WIN32
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    return (fs::path(std::string(path, length)).parent_path() / "varnholm-cli.exe").string();
#else
    return VARNHOLM_CLI;
#endif
}

std::string Quote(const std::string& arg)
{
#ifdef _WIN32
    // The program's own rules for its command line: backslashes are plain
    // but before a quote, where each is doubled, so that a folder name
    // ending in one does not swallow the closing quote.
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (const char c : arg) {
        backslashes = c == '\\' ? backslashes + 1 : 0;
        quoted += c;
    }
    return quoted + std::string(backslashes, '\\') + "\"";
#else
    std::string quoted = "'";
    for (const char c : arg) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
#endif
}

// Whether a file whose permissions say read-only is refused to this user:
// not to root on Linux, nor to Wine run by root.
bool ReadOnlyHolds()
{
    const std::string probe = "read-only-probe";
    test::WriteBytes(probe, "");
    fs::permissions(probe, fs::perms::owner_read);
    std::FILE* file = std::fopen(probe.c_str(), "ab");
    if (file != nullptr) std::fclose(file);
    fs::permissions(probe, fs::perms::owner_all, fs::perm_options::add);
    fs::remove(probe);
    return file == nullptr;
}

// Console text on Windows ends its lines in CR LF; the tests compare LF.
std::string AsUnixText(std::string text)
{
#ifdef _WIN32
    std::string unix;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) unix += text[i];
    }
    return unix;
#else
    return text;
#endif
}

// Runs the command line tool in the working directory (a scratch directory
// of this test's own) with these arguments.
Outcome RunCli(const std::vector<std::string>& args)
{
    const fs::path capture = fs::current_path() / "capture";
    fs::create_directories(capture);
    std::string command = Quote(CliPath());
    for (const auto& arg : args) command += " " + Quote(arg);
    command += " >" + Quote((capture / "out").string()) + " 2>" + Quote((capture / "err").string());
#ifdef _WIN32
    const int exitCode = std::system(("\"" + command + "\"").c_str());
#else
    const int status = std::system(command.c_str());
    const int exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
    Outcome outcome{exitCode, AsUnixText(test::ReadBytes((capture / "out").string()).value_or("")),
                    AsUnixText(test::ReadBytes((capture / "err").string()).value_or(""))};
    fs::remove_all(capture);
    return outcome;
}

#ifdef _WIN32
// The same with the arguments as Unicode, as Windows hands them to a program
// started from a console or a script.
Outcome RunCliWide(const std::vector<std::wstring>& args)
{
    const fs::path capture = fs::current_path() / "capture";
    fs::create_directories(capture);
    std::wstring command = L"\"" + fs::path(CliPath()).wstring() + L"\"";
    for (const auto& arg : args) command += L" \"" + arg + L"\"";
    command += L" >\"" + (capture / "out").wstring() + L"\" 2>\"" + (capture / "err").wstring() + L"\"";
    const int exitCode = ::_wsystem((L"\"" + command + L"\"").c_str());
    Outcome outcome{exitCode, AsUnixText(test::ReadBytes((capture / "out").string()).value_or("")),
                    AsUnixText(test::ReadBytes((capture / "err").string()).value_or(""))};
    fs::remove_all(capture);
    return outcome;
}
#endif

// Every file below the working directory with its bytes, directories and
// links too.
std::map<std::string, std::string> Snapshot()
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(".")) {
        const std::string name = entry.path().generic_string();
        if (entry.is_symlink()) {
            files[name] = "(link to " + fs::read_symlink(entry.path()).generic_string() + ")";
        } else {
            files[name] = entry.is_regular_file() ? test::ReadBytes(name).value_or("") : "(directory)";
        }
    }
    return files;
}

class CliTest : public test::InScratchDirectory {
protected:
    void PutTemplates(const fs::path& directory = ".")
    {
        test::WriteBytes((directory / "ProgA.eww").string(), "w.ewp\r\n");
        test::WriteBytes((directory / "ProgA.ewp").string(), "p.d79\r\n");
    }
};

TEST_F(CliTest, GeneratesAndPrintsTheSuccessMessage)
{
    PutTemplates();
    const struct {
        std::vector<std::string> args;
        std::string name;
    } cases[] = {
        {{"Motor"}, "Motor"},
        {{"--", "-dash"}, "-dash"},
        {{""}, ""},
        {{"--", "name with spaces"}, "name with spaces"},
    };
    for (const auto& c : cases) {
        const Outcome outcome = RunCli(c.args);
        EXPECT_EQ(outcome.exitCode, 0) << c.name << ": " << outcome.err;
        EXPECT_EQ(outcome.out, c.name + ".eww and .ewp files generated\n");
        EXPECT_EQ(outcome.err, "");
        EXPECT_EQ(test::ReadBytes(c.name + ".eww"), "w" + c.name + ".ewp\r\n") << c.name;
        EXPECT_EQ(test::ReadBytes(c.name + ".ewp"), "p" + c.name + ".d79\r\n") << c.name;
    }
}

#ifndef _WIN32
// A name may hold any byte; none of them drives the terminal the command
// line prints to. The success line, a preview and an error escape the same
// bytes alike: C0, DEL and (text here is UTF-8) the C1 controls, as
// characters or as stray bytes; letters go out as they are.
TEST_F(CliTest, EveryLineEscapesControlBytesAlike)
{
    PutTemplates();
    const struct {
        std::string name;
        std::string printed;
    } cases[] = {
        {"Mo\x1b[31mtor", "Mo\\x1b[31mtor"},
        {"T\x1b]0;title\a", "T\\x1b]0;title\\x07"},
        {"tab\there\rcr\x7f", "tab\\x09here\\x0dcr\\x7f"},
        {"c1\xc2\x9b"
         "2J",
         "c1\\xc2\\x9b2J"},  // CSI as a UTF-8 character
        {"raw\x9b"
         "2J",
         "raw\\x9b2J"},          // CSI as a stray byte
        {"cut\xc2", "cut\xc2"},  // a character cut short, no control
        {"Mot\xc3\xb6r \xc4\x80 \xe2\x82\xac", "Mot\xc3\xb6r \xc4\x80 \xe2\x82\xac"},  // ö, Ā, €
        {"latin\xf6", "latin\xf6"},                                                    // a byte of an 8-bit code page
    };
    for (const auto& c : cases) {
        const Outcome run = RunCli({"--", c.name});
        EXPECT_EQ(run.exitCode, 0) << c.printed << ": " << run.err;
        EXPECT_EQ(run.out, c.printed + ".eww and .ewp files generated\n");
        const Outcome preview = RunCli({"--dry-run", "--", c.name});
        EXPECT_EQ(preview.out.substr(0, preview.out.find('\n')), "would replace " + c.printed + ".eww from ProgA.eww");
        const Outcome failed = RunCli({"--", "nosub/" + c.name});
        EXPECT_EQ(failed.err, "varnholm-cli: nosub/" + c.printed + ".eww: Invalid filename\n");
    }
}
#endif

// -C takes the same separators as project names: a backslash or a slash.
TEST_F(CliTest, WorksInTheDirectoryGivenWithC)
{
    fs::create_directories("elsewhere/deeper");
    PutTemplates("elsewhere/deeper");
    for (const std::string directory : {"elsewhere/deeper", "elsewhere\\deeper"}) {
        const Outcome outcome = RunCli({"-C", directory, "Motor"});
        EXPECT_EQ(outcome.exitCode, 0) << directory << ": " << outcome.err;
        EXPECT_EQ(test::ReadBytes("elsewhere/deeper/Motor.eww"), "wMotor.ewp\r\n") << directory;
        EXPECT_FALSE(fs::exists("Motor.eww")) << directory;
        fs::remove("elsewhere/deeper/Motor.eww");
    }
}

// A folder that is not there, or is a file, is told in the words of every
// other failure, the same on every system, and nothing is made anywhere.
TEST_F(CliTest, AFolderGivenWithCThatIsNoneIsToldInTheProgramsWords)
{
    PutTemplates();
    test::WriteBytes("a-file", "");
    const struct {
        std::string directory, message;
    } cases[] = {
        {"missing", "File not found"},
        {"missing/deeper", "Invalid filename"},
        {"a-file", "Invalid filename"},
    };
    for (const auto& c : cases) {
        for (const bool preview : {false, true}) {
            const std::map<std::string, std::string> before = Snapshot();
            std::vector<std::string> args = {"-C", c.directory, "Motor"};
            if (preview) args.insert(args.begin(), "--dry-run");
            const Outcome outcome = RunCli(args);
            EXPECT_EQ(outcome.exitCode, 1) << c.directory;
            EXPECT_EQ(outcome.out, "") << c.directory;
            EXPECT_EQ(outcome.err, "varnholm-cli: " + c.directory + ": " + c.message + "\n");
            EXPECT_EQ(Snapshot(), before) << c.directory;
        }
    }
}

// A folder path past Windows' old limit of 260 characters is neither cut nor
// refused by the program itself: with -C, and as a name's folder part.
TEST_F(CliTest, FoldersDeeperThan260CharactersWork)
{
    std::string deep = ".";
    for (int level = 0; level < 6; ++level) deep += "/" + std::string(50, static_cast<char>('a' + level));
    fs::create_directories(deep);
    ASSERT_GT(fs::absolute(deep).string().size(), 300u);
    PutTemplates(deep);
    const Outcome withC = RunCli({"-C", deep, "Motor"});
    EXPECT_EQ(withC.exitCode, 0) << withC.err;
    EXPECT_EQ(test::ReadBytes(deep + "/Motor.ewp"), "pMotor.d79\r\n");

    PutTemplates();
    const std::string name = deep.substr(2) + "/Deep";
    const Outcome inName = RunCli({name});
    EXPECT_EQ(inName.exitCode, 0) << inName.err;
    EXPECT_EQ(test::ReadBytes(name + ".eww"), "w" + name + ".ewp\r\n");
}

// One word for each situation on every system: a folder that is missing
// (also a link to nothing) is "File not found"; a file where a folder should
// be, or a folder on the way that is missing, "Invalid filename". The run
// and its preview say the same and touch nothing.
TEST_F(CliTest, OddFoldersAreToldInTheSameWordsOnEverySystem)
{
    PutTemplates();
    test::WriteBytes("afile", "a file");
    std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"-C", "missing/", "Motor"}, "varnholm-cli: missing/: File not found\n"},
        {{"-C", "missing", "Motor"}, "varnholm-cli: missing: File not found\n"},
        {{"-C", "afile/", "Motor"}, "varnholm-cli: afile/: Invalid filename\n"},
        {{"-C", "afile", "Motor"}, "varnholm-cli: afile: Invalid filename\n"},
        {{"afile/Motor"}, "varnholm-cli: afile/Motor.eww: Invalid filename\n"},
        {{"missing/Motor"}, "varnholm-cli: missing/Motor.eww: Invalid filename\n"},
    };
#ifdef _WIN32
    cases.push_back({{"-C", "afile\\", "Motor"}, "varnholm-cli: afile\\: Invalid filename\n"});
#else
    // Symbolic links need privileges on Windows; wine_cli_test.py makes them there.
    fs::create_symlink("nowhere", "dangling");
    fs::create_symlink("afile/x", "Through.eww");
    cases.push_back({{"-C", "dangling/", "Motor"}, "varnholm-cli: dangling/: File not found\n"});
    cases.push_back({{"dangling/Motor"}, "varnholm-cli: dangling/Motor.eww: Invalid filename\n"});
    cases.push_back({{"Through"},
                     "varnholm-cli: The output file Through.eww is a link to a file that does not exist; it is not "
                     "written through\n"});
#endif
    for (const auto& [args, err] : cases) {
        const std::string where = args.front() + " " + args[1 % args.size()];
        for (const bool preview : {false, true}) {
            std::vector<std::string> all = args;
            if (preview) all.insert(all.begin(), "--dry-run");
            const std::map<std::string, std::string> before = Snapshot();
            const Outcome outcome = RunCli(all);
            EXPECT_EQ(outcome.exitCode, 1) << where;
            EXPECT_EQ(outcome.out, "") << where;
            EXPECT_EQ(outcome.err, err) << where << (preview ? " (preview)" : "");
            EXPECT_EQ(Snapshot(), before) << where;
        }
    }
}

TEST_F(CliTest, FailuresNameTheFileAndExitWithOne)
{
    test::WriteBytes("ProgA.eww", "w.ewp\r\n");
    const Outcome missing = RunCli({"Motor"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(missing.err, "varnholm-cli: ProgA.ewp: File not found\n");

    test::WriteBytes("ProgA.ewp", "p.d79\r\n");
    const Outcome self = RunCli({"ProgA"});
    EXPECT_EQ(self.exitCode, 1);
    EXPECT_EQ(self.out, "");
    EXPECT_NE(self.err.find("ProgA.eww"), std::string::npos) << self.err;
    EXPECT_EQ(test::ReadBytes("ProgA.eww"), "w.ewp\r\n");

    const Outcome noDirectory = RunCli({"-C", "nowhere", "Motor"});
    EXPECT_EQ(noDirectory.exitCode, 1);
    EXPECT_EQ(noDirectory.err.rfind("varnholm-cli: nowhere: ", 0), 0u) << noDirectory.err;
}

TEST_F(CliTest, ReportsRealFailuresWithoutTheSuccessMessage)
{
    PutTemplates();
    fs::create_directory("Dir.eww");
#ifdef __linux__
    fs::create_symlink("/dev/full", "Full.eww");
    test::WriteBytes("ProgA.eww", std::string(300, 'w') + ".ewp\r\n");
#endif
    test::WriteBytes("Held.eww", "");
    LineWriter holder;
    holder.Open("Held.eww");
    const struct {
        std::string name;
        std::string err;
    } cases[] = {
        {"Dir", "varnholm-cli: Dir.eww: File access denied\n"},
        {"Held", "varnholm-cli: Held.eww: I/O error 32\n"},
        {std::string(300, 'n'), "varnholm-cli: " + std::string(300, 'n') + ".eww: I/O error 206\n"},
        {"nodir/Motor", "varnholm-cli: nodir/Motor.eww: Invalid filename\n"},
#ifndef _WIN32
        // Control bytes of the name never reach the terminal raw.
        {"nodir\x1b[2J/M", "varnholm-cli: nodir\\x1b[2J/M.eww: Invalid filename\n"},
#else
        // Where they are no file name's, as on Windows, neither.
        {"nodir\x1b[2J/M", "varnholm-cli: nodir\\x1b[2J/M.eww: I/O error 123\n"},
#endif
#ifdef __linux__
        // A device is no file: nothing is written to it.
        {"Full", "varnholm-cli: Full.eww: File access denied\n"},
#endif
    };
    for (const auto& c : cases) {
        const Outcome outcome = RunCli({c.name});
        EXPECT_EQ(outcome.exitCode, 1) << c.name;
        EXPECT_EQ(outcome.out, "") << c.name;
        EXPECT_EQ(outcome.err, c.err);
    }
}

// As GNU programs say it: the program's name, what is wrong, and where to
// read more.
TEST_F(CliTest, UsageErrorsExitWithTwoAndTouchNothing)
{
    PutTemplates();
    const std::string tryHelp = "Try 'varnholm-cli --help' for more information.\n";
    const struct {
        std::vector<std::string> args;
        std::string problem;  // the first line, after "varnholm-cli: "
    } cases[] = {
        {{}, "missing project name"},
        {{"one", "two"}, "extra operand 'two'"},
        // An option is named as one, before anything else is missed.
        {{"--no-such-option", "Motor"}, "unrecognized option '--no-such-option'"},
        {{"--no-such-option=1", "Motor"}, "unrecognized option '--no-such-option=1'"},
        {{"-x"}, "invalid option -- 'x'"},
        {{"--dry-run", "-x", "Motor"}, "invalid option -- 'x'"},
        {{"-dash"}, "invalid option -- 'd'"},
        {{"--", "-dash", "-more"}, "extra operand '-more'"},
        {{"-C"}, "option requires an argument -- 'C'"},
        {{"Motor", "--directory"}, "option '--directory' requires an argument"},
        {{"--d", "Motor"}, "option '--d' is ambiguous; possibilities: '--directory' '--dry-run'"},
        // In getopt_long's words: the value is part of what it names.
        {{"--d=x", "Motor"}, "option '--d=x' is ambiguous; possibilities: '--directory' '--dry-run'"},
        {{"--=x", "Motor"},
         "option '--=x' is ambiguous; possibilities: '--directory' '--dry-run' '--no-clobber' '--help' '--version'"},
        {{"-C", "", "Motor"}, "the folder given with -C is empty"},  // a slip, not "here"
        {{"--no-such-option\x1b[2J", "Motor"}, "unrecognized option '--no-such-option\\x1b[2J'"},
        // What comes after a wrong option is not looked at.
        {{"-x", "--help"}, "invalid option -- 'x'"},
        // A flag takes no value, which might turn it off.
        {{"--dry-run=0", "Motor"}, "option '--dry-run' doesn't allow an argument"},
        {{"--dry-run=false", "Motor"}, "option '--dry-run' doesn't allow an argument"},
        {{"--dry-run=off", "Motor"}, "option '--dry-run' doesn't allow an argument"},
        {{"--dry-run", "--dry-run=no", "Motor"}, "option '--dry-run' doesn't allow an argument"},
        {{"--no-clobber=0", "Motor"}, "option '--no-clobber' doesn't allow an argument"},
    };
    for (const auto& c : cases) {
        const std::string where = c.args.empty() ? "(no arguments)" : c.args[0];
        const Outcome outcome = RunCli(c.args);
        EXPECT_EQ(outcome.exitCode, 2) << where;
        EXPECT_EQ(outcome.out, "") << where;
        EXPECT_EQ(outcome.err.rfind("varnholm-cli: " + c.problem, 0), 0u) << outcome.err;
        EXPECT_GE(outcome.err.size(), tryHelp.size()) << where;
        EXPECT_EQ(outcome.err.substr(outcome.err.size() - std::min(outcome.err.size(), tryHelp.size())), tryHelp)
            << outcome.err;
        EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 2) << outcome.err;
    }
    EXPECT_FALSE(fs::exists("Motor.eww"));
    EXPECT_FALSE(fs::exists("one.eww"));
}

// Laid out as GNU tools lay theirs out, within 80 columns, and given as soon
// as asked for, whatever follows.
TEST_F(CliTest, HelpAndVersionSucceed)
{
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--help"}, {"--he"}, {"Motor", "--help", "-x"}}) {
        const Outcome help = RunCli(args);
        EXPECT_EQ(help.exitCode, 0) << args[0];
        EXPECT_EQ(help.err, "") << args[0];
        EXPECT_EQ(help.out.rfind("Usage: varnholm-cli [OPTION]... [--] PROJECT-NAME\n", 0), 0u) << help.out;
        for (const std::string_view option :
             {"\n  -C, --directory=DIR  ", "\n      --dry-run  ", "\n      --no-clobber  ", "\n      --help  ",
              "\n      --version  ", "\nOptions:\n", "\nExit status:\n", "\nReport bugs to "}) {
            EXPECT_NE(help.out.find(option), std::string::npos) << option;
        }
        std::size_t lineStart = 0;
        for (std::size_t end = help.out.find('\n'); end != std::string::npos; end = help.out.find('\n', lineStart)) {
            EXPECT_LE(end - lineStart, 79u) << help.out.substr(lineStart, end - lineStart);
            lineStart = end + 1;
        }
    }
    EXPECT_FALSE(fs::exists("Motor.eww"));

    const Outcome version = RunCli({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out.rfind("varnholm-cli (Varnholm) " VARNHOLM_VERSION "\nCopyright (C) ", 0), 0u) << version.out;
    EXPECT_NE(version.out.find("\nLicense MIT: "), std::string::npos) << version.out;
}

// The forms GNU tools take: an option anywhere before "--", a long option
// shortened to a prefix that names only it, a value in the same word or the next.
TEST_F(CliTest, OptionsAreTakenInEveryFormGnuToolsTake)
{
    fs::create_directories("elsewhere");
    PutTemplates("elsewhere");
    const struct {
        std::vector<std::string> args;
        bool preview;
    } cases[] = {
        {{"-C", "elsewhere", "Motor"}, false},
        {{"-Celsewhere", "Motor"}, false},
        {{"--directory", "elsewhere", "Motor"}, false},
        {{"--directory=elsewhere", "Motor"}, false},
        {{"--dir=elsewhere", "Motor"}, false},
        {{"Motor", "-C", "elsewhere"}, false},
        {{"Motor", "--dry-run", "-C", "elsewhere"}, true},
        {{"--dry", "-C", "elsewhere", "Motor"}, true},
        {{"--no-c", "--dr", "-C", "elsewhere", "--", "Motor"}, true},
    };
    for (const auto& c : cases) {
        const Outcome outcome = RunCli(c.args);
        EXPECT_EQ(outcome.exitCode, 0) << c.args[0] << ": " << outcome.err;
        EXPECT_EQ(fs::exists("elsewhere/Motor.eww"), !c.preview) << c.args[0];
        EXPECT_EQ(outcome.out.find("files generated") != std::string::npos, !c.preview) << outcome.out;
        fs::remove("elsewhere/Motor.eww");
        fs::remove("elsewhere/Motor.ewp");
    }
    EXPECT_FALSE(fs::exists("Motor.eww"));
}

#ifdef __linux__
// Output that could not be written is no success: a script must not take a
// cut-off help text, version or message for the whole.
TEST_F(CliTest, AFullStandardOutputIsAWriteErrorAndExitOne)
{
    PutTemplates();
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--help"}, {"--version"}, {"Motor"}, {"--dry-run", "Motor"}}) {
        std::string command = Quote(CliPath());
        for (const auto& arg : args) command += " " + Quote(arg);
        const int status = std::system((command + " >/dev/full 2>err").c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << args[0] << ": status " << status;
        EXPECT_EQ(test::ReadBytes("err"), "varnholm-cli: write error: No space left on device\n") << args[0];
    }
}
#endif

#ifndef _WIN32
// An output that is the file the program's own standard input, output or
// error is open on would have the program's words written over its lines,
// or the other way round: refused by the run and the preview alike, whatever
// name or link leads to it, and nothing is made. (Windows: wine_cli_test.py.)
TEST_F(CliTest, AnOutputThatIsTheProgramsOwnStreamIsRefused)
{
    const std::string stdoutLink = "the output file Motor.eww is a link to ";
    const struct {
        std::string what;
        std::string link;       // what Motor.eww is made a link to, if anything
        std::string redirects;  // the shell's, after the arguments
        std::string stream;
    } cases[] = {
        {"standard output is the workspace output", "", "> Motor.eww 2> err", "output"},
        {"standard output is the project output", "", "> Motor.ewp 2> err", "output"},
        {"standard output appends to the workspace output", "", ">> Motor.eww 2> err", "output"},
        {"standard input is the workspace output", "", "< Motor.eww > out 2> err", "input"},
        {stdoutLink + "/dev/stdout", "/dev/stdout", "> out 2> err", "output"},
        {stdoutLink + "//dev/fd/1", "//dev/fd/1", "> out 2> err", "output"},
        {stdoutLink + "/dev/./fd/1", "/dev/./fd/1", "> out 2> err", "output"},
        {stdoutLink + "/dev/../dev/fd/1", "/dev/../dev/fd/1", "> out 2> err", "output"},
        {stdoutLink + "/proc/self/fd/1", "/proc/self/fd/1", "> out 2> err", "output"},
        {stdoutLink + "the file standard output goes to", "out", "> out 2> err", "output"},
        {stdoutLink + "/dev/stderr", "/dev/stderr", "> out 2> err", "error"},
    };
    for (const bool preview : {false, true}) {
        for (const auto& c : cases) {
            const std::string where = c.what + (preview ? ", preview" : ", run");
            for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
            PutTemplates();
            test::WriteBytes("out", "");
            if (c.link.empty()) {
                test::WriteBytes("Motor.eww", "the user's workspace");
            } else {
                fs::create_symlink(c.link, "Motor.eww");
            }
            const std::string output = c.redirects.starts_with("> Motor.ewp") ? "Motor.ewp" : "Motor.eww";
            const std::string command = Quote(CliPath()) + (preview ? " --dry-run" : "") + " Motor " + c.redirects;
            const int status = std::system(command.c_str());
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << where;
            EXPECT_EQ(test::ReadBytes("err"), "varnholm-cli: The output file " + output +
                                                  " is this program's own standard " + c.stream +
                                                  "; send that elsewhere or choose another project name\n")
                << where;
            // The shell itself emptied a file it sends standard output to.
            const std::string before =
                c.redirects.starts_with(">> ") || c.redirects.starts_with("<") ? "the user's workspace" : "";
            if (c.link.empty()) {
                EXPECT_EQ(test::ReadBytes(output), before) << where;
            }
            if (output == "Motor.ewp") {
                EXPECT_EQ(test::ReadBytes("Motor.eww"), "the user's workspace") << where;
            }
            EXPECT_EQ(test::ReadBytes("out"), "") << where;
            if (output == "Motor.eww") {
                EXPECT_FALSE(fs::exists("Motor.ewp")) << where << ": nothing is made";
            }
            EXPECT_EQ(test::ReadBytes("ProgA.eww"), "w.ewp\r\n") << where;
        }
    }
}
#endif

#ifdef _WIN32
// Every program a Windows user gets says what it is in Explorer's
// properties: product, version, description and copyright, and the icon.
TEST_F(CliTest, EveryWindowsProgramCarriesVersionInformationAndTheIcon)
{
    for (const char* program : {"varnholm-cli.exe", "Varnholm.exe", "varnholm-start.exe"}) {
        const std::string path = (fs::path(CliPath()).parent_path() / program).string();
        DWORD ignored = 0;
        const DWORD size = ::GetFileVersionInfoSizeA(path.c_str(), &ignored);
        ASSERT_GT(size, 0u) << program << ": no version information";
        std::vector<char> info(size);
        ASSERT_TRUE(::GetFileVersionInfoA(path.c_str(), 0, size, info.data())) << program;
        const auto text = [&](const char* name) {
            char* value = nullptr;
            UINT length = 0;
            const std::string key = std::string("\\StringFileInfo\\040904B0\\") + name;
            if (!::VerQueryValueA(info.data(), key.c_str(), reinterpret_cast<void**>(&value), &length))
                return std::string();
            return std::string(value, length > 0 ? length - 1 : 0);
        };
        EXPECT_EQ(text("ProductName"), "Varnholm") << program;
        EXPECT_EQ(text("ProductVersion"), VARNHOLM_VERSION) << program;
        EXPECT_FALSE(text("FileDescription").empty()) << program;
        EXPECT_NE(text("LegalCopyright").find("MIT"), std::string::npos) << program;
        const HMODULE module = ::LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(module, nullptr) << program;
        EXPECT_NE(::FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(14)), nullptr)  // RT_GROUP_ICON
            << program << ": no icon";
        ::FreeLibrary(module);
    }
}
#endif

#ifdef _WIN32
// Names Windows would take for a device or a stream, and names the code page
// cannot hold: refused with a clear message, and the folder stays as it was.
TEST_F(CliTest, WindowsNamesThatAreNoFileNamesAreRefusedAndTouchNothing)
{
    if (::GetACP() != 1252) GTEST_SKIP() << "written for code page 1252, this system has " << ::GetACP();
    PutTemplates();
    fs::create_directory("sub");
    const std::string notHeld =
        "varnholm-cli: The project name holds characters that this system's code page (1252) cannot hold "
        "exactly; choose another name\n";
    const struct {
        std::wstring name;
        std::string err;
    } cases[] = {
        {L"NUL",
         "varnholm-cli: The output file NUL.eww would be the device NUL of Windows, not a file; "
         "choose another project name\n"},
        {L"com1",
         "varnholm-cli: The output file com1.eww would be the device COM1 of Windows, not a file; "
         "choose another project name\n"},
        {L"Lpt1.x",
         "varnholm-cli: The output file Lpt1.x.eww would be the device LPT1 of Windows, not a file; "
         "choose another project name\n"},
        {L"Motor:", "varnholm-cli: Motor:.eww: I/O error 123\n"},
        {L"ProgA.eww:", "varnholm-cli: ProgA.eww:.eww: I/O error 123\n"},
        {L"\u0141\u00F3d\u017A", notHeld},  // Łódź: Ł and ź are not in code page 1252
        {L"sub\uFF3CMotor", notHeld},       // a full-width backslash, which best fit makes a real one
        {L"sub\uFF0FMotor", notHeld},       // a full-width slash
    };
    const std::map<std::string, std::string> before = Snapshot();
    for (const auto& c : cases) {
        const Outcome outcome = RunCliWide({c.name});
        EXPECT_EQ(outcome.exitCode, 1) << outcome.err;
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err, c.err);
        EXPECT_EQ(Snapshot(), before) << outcome.err;
    }
    EXPECT_EQ(test::ReadBytes("ProgA.eww"), "w.ewp\r\n");

    // The message names the argument, wherever it stands.
    const struct {
        std::vector<std::wstring> args;
        std::string subject;
    } arguments[] = {
        {{L"-C", L"\u0141\u00F3d\u017A", L"Motor"}, "The folder name given with -C"},
        {{L"--directory=\u0141\u00F3d\u017A", L"Motor"}, "The folder name given with -C"},
        {{L"\u0141\u00F3d\u017A", L"--dry-run"}, "The project name"},
        {{L"--", L"\u0141\u00F3d\u017A"}, "The project name"},
        // As the parser takes them, also where a word looks like another.
        {{L"--dir", L"\u0141\u00F3d\u017A", L"Motor"}, "The folder name given with -C"},
        {{L"--dir=\u0141\u00F3d\u017A", L"Motor"}, "The folder name given with -C"},
        {{L"-C\u0141\u00F3d\u017A", L"Motor"}, "The folder name given with -C"},
        {{L"-C", L"--", L"--dry-run", L"\u0141\u00F3d\u017A"}, "The project name"},
        {{L"Motor", L"-C", L"\u0141\u00F3d\u017A"}, "The folder name given with -C"},
    };
    for (const auto& a : arguments) {
        const Outcome outcome = RunCliWide(a.args);
        EXPECT_EQ(outcome.exitCode, 1) << a.subject;
        EXPECT_EQ(outcome.err, "varnholm-cli: " + a.subject +
                                   " holds characters that this system's code page (1252) cannot hold exactly; "
                                   "choose another name\n");
    }

    // Help is given whatever follows, as on every system.
    const Outcome help = RunCliWide({L"--help", L"\u0141\u00F3d\u017A"});
    EXPECT_EQ(help.exitCode, 0) << help.err;
    EXPECT_EQ(help.out.rfind("Usage: varnholm-cli", 0), 0u) << help.out;

    // What the code page does hold goes in as its bytes.
    const Outcome held = RunCliWide({L"Caf\u00E9"});
    EXPECT_EQ(held.exitCode, 0) << held.err;
    EXPECT_EQ(test::ReadBytes("Caf\xE9.eww"), "wCaf\xE9.ewp\r\n");
}
#endif

// --dry-run and --no-clobber over every combination of outputs that are there
// or not and templates that are there or not: what is printed, the exit code,
// and the folder, which a preview and a refusal leave byte for byte as it was.
TEST_F(CliTest, DryRunAndNoClobberOverOutputsAndTemplates)
{
    const std::string workspace = "[w]\r\nproject = p.ewp\r\n\x1b[31mred.ewp\r\n";
    const std::string project = "p.sim\r\nnone\r\nq.bin p.d79\r\n";
    const std::string preview =
        "ProgA.eww:2: project = pMotor.ewp\n"
        "ProgA.eww:3: \\x1b[31mredMotor.ewp\n"
        "ProgA.ewp:1: pMotor.sim\n"
        "ProgA.ewp:3: q.bin pMotor.d79\n";
    const std::string generated = "Motor.eww and .ewp files generated\n";
    const std::string missing = "varnholm-cli: ProgA.eww: File not found\n";
    enum class Outputs { kNone, kBoth, kProjectOnly };
    const struct {
        std::vector<std::string> options;
        bool templates;
        Outputs outputs;
        int exitCode;
        std::string out;
        std::string err;
        bool untouched;
    } cases[] = {
        {{}, true, Outputs::kNone, 0, generated, "", false},
        {{}, true, Outputs::kBoth, 0, generated, "", false},
        {{}, false, Outputs::kBoth, 1, "", missing, true},
        {{"--dry-run"},
         true,
         Outputs::kNone,
         0,
         "would create Motor.eww from ProgA.eww\nwould create Motor.ewp from ProgA.ewp\n" + preview,
         "",
         true},
        {{"--dry-run"},
         true,
         Outputs::kBoth,
         0,
         "would replace Motor.eww from ProgA.eww\nwould replace Motor.ewp from ProgA.ewp\n" + preview,
         "",
         true},
        {{"--dry-run"},
         true,
         Outputs::kProjectOnly,
         0,
         "would create Motor.eww from ProgA.eww\nwould replace Motor.ewp from ProgA.ewp\n" + preview,
         "",
         true},
        {{"--dry-run"}, false, Outputs::kNone, 1, "", missing, true},
        {{"--dry-run"}, false, Outputs::kBoth, 1, "", missing, true},
        {{"--no-clobber"}, true, Outputs::kNone, 0, generated, "", false},
        {{"--no-clobber"},
         true,
         Outputs::kBoth,
         1,
         "",
         "varnholm-cli: The output file Motor.eww exists already and is kept as it is\n",
         true},
        {{"--no-clobber"},
         true,
         Outputs::kProjectOnly,
         1,
         "",
         "varnholm-cli: The output file Motor.ewp exists already and is kept as it is\n",
         true},
        {{"--no-clobber"}, false, Outputs::kNone, 1, "", missing, true},
        {{"--dry-run", "--no-clobber"},
         true,
         Outputs::kNone,
         0,
         "would create Motor.eww from ProgA.eww\nwould create Motor.ewp from ProgA.ewp\n" + preview,
         "",
         true},
        {{"--no-clobber", "--dry-run"},
         true,
         Outputs::kProjectOnly,
         1,
         "",
         "varnholm-cli: The output file Motor.ewp exists already and is kept as it is\n",
         true},
        {{"--dry-run", "--no-clobber"}, false, Outputs::kBoth, 1, "", missing, true},
    };
    for (const auto& c : cases) {
        std::string where;
        for (const auto& option : c.options) where += option + " ";
        where += std::string(c.templates ? "templates" : "no templates") + (c.outputs == Outputs::kNone ? ", no outputs"
                                                                            : c.outputs == Outputs::kBoth
                                                                                ? ", both outputs"
                                                                                : ", project output");
        for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
        if (c.templates) {
            test::WriteBytes("ProgA.eww", workspace);
            test::WriteBytes("ProgA.ewp", project);
        }
        if (c.outputs == Outputs::kBoth) test::WriteBytes("Motor.eww", "the user's workspace");
        if (c.outputs != Outputs::kNone) test::WriteBytes("Motor.ewp", "the user's project");
        const std::map<std::string, std::string> before = Snapshot();
        std::vector<std::string> args = c.options;
        args.push_back("Motor");
        const Outcome outcome = RunCli(args);
        EXPECT_EQ(outcome.exitCode, c.exitCode) << where;
        EXPECT_EQ(outcome.out, c.out) << where;
        EXPECT_EQ(outcome.err, c.err) << where;
        if (c.untouched) {
            EXPECT_EQ(Snapshot(), before) << where;
        } else {
            EXPECT_EQ(test::ReadBytes("Motor.eww"), "[w]\r\nproject = pMotor.ewp\r\n\x1b[31mredMotor.ewp\r\n") << where;
        }
    }
}

#ifndef _WIN32
// An output with other names (hard links) is written in place, as cp writes
// one: the file changes under every name. The preview says so.
TEST_F(CliTest, AnOutputWithOtherNamesIsToldByThePreviewAndWrittenInPlace)
{
    PutTemplates();
    test::WriteBytes("notes.txt", "the user's notes");
    fs::create_hard_link("notes.txt", "Motor.eww");
    const Outcome preview = RunCli({"--dry-run", "Motor"});
    EXPECT_EQ(preview.exitCode, 0);
    EXPECT_EQ(preview.out,
              "would replace Motor.eww from ProgA.eww\n"
              "Motor.eww has 2 names: the file changes under every one\n"
              "would create Motor.ewp from ProgA.ewp\n"
              "ProgA.eww:1: wMotor.ewp\n"
              "ProgA.ewp:1: pMotor.d79\n");
    EXPECT_EQ(test::ReadBytes("notes.txt"), "the user's notes");
    const Outcome run = RunCli({"Motor"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(test::ReadBytes("notes.txt"), "wMotor.ewp\r\n");
}
#endif

#ifndef _WIN32
// A line longer than the window comes to the preview in pieces; a character
// cut between two of them is shown whole, as the output holds it, never as
// a stray byte and an escaped one. Characters of 2, 3 and 4 bytes, each
// line shifted by a byte, so that every kind of cut comes.
TEST_F(CliTest, APreviewOfALongLineNeverCutsACharacter)
{
    std::string workspace;
    std::string expected;
    int number = 0;
    for (const std::string character : {"\xc4\x85", "\xe2\x82\xac", "\xf0\x9d\x84\x9e"}) {
        for (const std::string shift : {"", "a", "ab", "abc"}) {
            std::string line = shift;
            while (line.size() < 10000) line += character;
            workspace += line + ".ewp\r\n";
            expected += "ProgA.eww:" + std::to_string(++number) + ": " + line + "Motor.ewp\n";
        }
    }
    test::WriteBytes("ProgA.eww", workspace);
    test::WriteBytes("ProgA.ewp", "");
    const Outcome preview = RunCli({"--dry-run", "Motor"});
    EXPECT_EQ(preview.exitCode, 0);
    EXPECT_EQ(preview.out, "would create Motor.eww from ProgA.eww\nwould create Motor.ewp from ProgA.ewp\n" + expected);
}
#endif

// A line longer than the window is escaped as its pieces come, a few
// vectors of bytes at a time: a control byte is escaped at whatever place
// of them it falls, and the printable bytes around it are kept.
TEST_F(CliTest, APreviewOfALongLineEscapesEachControlByteWhereverItFalls)
{
    std::string line;
    std::string shown;
    for (std::size_t gap = 0; line.size() < 20000; gap = (gap + 7) % 71) {
        const std::string plain(gap, static_cast<char>('a' + gap % 26));
        const char control = gap % 2 == 0 ? '\x01' : '\x7f';
        line += plain + control;
        shown += plain + (control == '\x01' ? "\\x01" : "\\x7f");
    }
    test::WriteBytes("ProgA.eww", line + ".ewp\r\n");
    test::WriteBytes("ProgA.ewp", "");
    const Outcome preview = RunCli({"--dry-run", "Motor"});
    EXPECT_EQ(preview.exitCode, 0);
    EXPECT_EQ(preview.out,
              "would create Motor.eww from ProgA.eww\nwould create Motor.ewp from ProgA.ewp\n"
              "ProgA.eww:1: " +
                  shown + "Motor.ewp\n");
}

// Each line told has its own number, however far it is from the one told
// before (a carry into a new digit, a jump of thousands), and each control
// byte is escaped wherever it falls among the bytes looked at together.
TEST_F(CliTest, APreviewTellsEachLineByItsNumberWithItsControlBytesEscaped)
{
    const std::uint64_t told[] = {1, 2, 9, 10, 11, 99, 100, 999, 1000, 1001, 2002, 3500, 9999, 10000, 10001, 65536};
    // The project's lines are numbered from 1 again, after the workspace's.
    std::string expected = "would create Motor.eww from ProgA.eww\nwould create Motor.ewp from ProgA.ewp\n";
    for (const std::string kind : {"eww", "ewp"}) {
        const std::string marker = kind == "eww" ? ".ewp" : ".d79";
        std::string bytes;
        std::uint64_t number = 0;
        for (const std::uint64_t line : told) {
            for (; number + 1 < line; ++number) bytes += "plain\r\n";
            ++number;
            // A control at a place of its own in each line, up to past 48
            // bytes: the controls nearest the printable bytes, among the
            // printable bytes nearest the controls.
            static constexpr struct {
                char byte;
                const char* shown;
            } kControls[] = {{'\t', "\\x09"}, {'\x1f', "\\x1f"}, {'\0', "\\x00"}, {'\x7f', "\\x7f"}};
            const auto& control = kControls[number % std::size(kControls)];
            std::string head(number % 50, number % 3 == 0 ? ' ' : number % 3 == 1 ? '~' : 'h');
            std::string shown = head;
            head.insert(number % 50 / 2, 1, control.byte);
            shown.insert(number % 50 / 2, control.shown);
            const std::string tail = marker + "\x7f\x1b[m" + std::string(number % 37, 't');
            bytes += head + tail + "\r\n";
            expected += "ProgA." + kind + ":" + std::to_string(number) + ": " + shown + "Motor" + marker +
                        "\\x7f\\x1b[m" + std::string(number % 37, 't') + "\n";
        }
        test::WriteBytes("ProgA." + kind, bytes);
    }
    const Outcome preview = RunCli({"--dry-run", "Motor"});
    EXPECT_EQ(preview.exitCode, 0);
    EXPECT_EQ(preview.out, expected);
}

#ifndef _WIN32
// A name may hold a CR or an LF (a file name on Linux may): the line that
// gets it is told whole, its name's line breaks escaped, and the lines
// after it keep their numbers; whether the lines between two told ones are
// short or long, none of them is told.
TEST_F(CliTest, APreviewShowsANameThatHoldsLineBreaksInTheLineItGoesIn)
{
    for (const std::string name : {"a\rb", "\r", "x\r\n.d79\r", "\n\n\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r"}) {
        std::string shownName;
        for (const char byte : name)
            shownName += byte == '\r' ? "\\x0d" : byte == '\n' ? "\\x0a" : std::string(1, byte);
        std::string bytes;
        std::string expected =
            "would create " + shownName + ".eww from ProgA.eww\nwould create " + shownName + ".ewp from ProgA.ewp\n";
        for (int line = 1; line <= 400; ++line) {
            if (line % 3 == 0) {
                // Between two told lines, short lines and lines longer than a few vectors.
                bytes += "plain " + std::string(line % 7 == 0 ? 90 : line % 5, 'p') + "\r\n";
                continue;
            }
            const std::string head = "u" + std::to_string(line);
            bytes += head + ".d79 ; k\r\n";
            expected += "ProgA.ewp:" + std::to_string(line) + ": " + head + shownName + ".d79 ; k\n";
        }
        test::WriteBytes("ProgA.eww", "");
        test::WriteBytes("ProgA.ewp", bytes);
        const Outcome preview = RunCli({"--dry-run", "--", name});
        EXPECT_EQ(preview.exitCode, 0) << preview.err;
        EXPECT_EQ(preview.out, expected) << testing::PrintToString(name);
    }
}
#endif

#ifndef _WIN32
// A name of stray bytes may make a character with the bytes around it:
// shown as the output holds it, a control where it is one.
TEST_F(CliTest, APreviewShowsANameOfStrayBytesAsTheLineHoldsIt)
{
    const struct {
        std::string head, name, shown;
    } cases[] = {
        {"a\xc2", "\x85x", "a\\xc2\\x85x"},      // head and name make NEL, a C1 control
        {"a\xe2\x82", "\xac", "a\xe2\x82\xac"},  // ... and the euro sign
        {"ok", "M\xc2", "okM\xc2"},              // a name cut short, before the marker
        {"ok", "\x9b", "ok\\x9b"},               // a stray C1 byte
    };
    for (const auto& c : cases) {
        test::WriteBytes("ProgA.eww", c.head + ".ewp\r\n");
        test::WriteBytes("ProgA.ewp", "");
        const Outcome preview = RunCli({"--dry-run", "--", c.name});
        const std::size_t told = preview.out.find("ProgA.eww:1: ");
        ASSERT_NE(told, std::string::npos) << c.shown << ": " << preview.err;
        EXPECT_EQ(preview.out.substr(told + 13), c.shown + ".ewp\n") << c.shown;
    }
}
#endif

// A preview that would fail fails as the run would: the same message and
// exit code. Unlike the run, it leaves every file as it was.
TEST_F(CliTest, ADryRunFailsAsTheRunWouldAndTouchesNothing)
{
    PutTemplates();
    fs::create_directory("Dir.eww");
    test::WriteBytes("Held.ewp", "held");
    LineWriter holder;
    holder.Open("Held.ewp");
    std::vector<std::string> names = {"Dir", "Held", "nodir/Motor", "ProgA", std::string(300, 'n')};
#ifdef _WIN32
    names.insert(names.end(), {"NUL", "Motor:"});
#endif
    for (const std::string& name : names) {
        const std::map<std::string, std::string> before = Snapshot();
        const Outcome preview = RunCli({"--dry-run", "--", name});
        EXPECT_EQ(Snapshot(), before) << name;
        const Outcome run = RunCli({"--", name});
        EXPECT_EQ(Snapshot(), before) << name << ": a run that fails before it writes leaves every file as it was";
        EXPECT_EQ(preview.exitCode, 1) << name;
        EXPECT_EQ(preview.exitCode, run.exitCode) << name;
        EXPECT_EQ(preview.err, run.err) << name;
        EXPECT_NE(preview.err, "") << name;
        EXPECT_EQ(preview.out, "") << name;
    }
}

// Every output is opened and checked before the first byte of any is cut:
// when one cannot be written, the run, its preview and (where it applies)
// --no-clobber say so and leave the folder byte for byte as it was.
TEST_F(CliTest, AnOutputThatCannotBeWrittenLeavesEveryFileAsItWas)
{
    const std::string denied = "varnholm-cli: Motor.ewp: File access denied\n";
    struct Case {
        const char* what;
        std::function<void()> setUp;  // besides the templates
        std::string name;
        std::string err;
        bool alsoWithNoClobber;         // otherwise --no-clobber stops at the existing Motor.eww first
        std::string noClobberErr = "";  // when it differs from err; then only --no-clobber is run
    };
    LineWriter holder;
    std::vector<Case> cases = {
        {"the project output is a directory", [] { fs::create_directory("Motor.ewp"); }, "Motor", denied, false},
        {"the project output is held by another program",
         [&] {
             test::WriteBytes("Motor.ewp", "held");
             holder.Open("Motor.ewp");
         },
         "Motor", "varnholm-cli: Motor.ewp: I/O error 32\n", false},
    };
    if (ReadOnlyHolds()) {
        cases.push_back({"the project output is read-only",
                         [] {
                             test::WriteBytes("Motor.ewp", "read-only");
                             fs::permissions("Motor.ewp", fs::perms::owner_read);
                         },
                         "Motor", denied, false});
    }
#ifndef _WIN32
    // Symbolic links need privileges on Windows.
    cases.push_back({"one output is a link to the other, which is not there yet",
                     [] { fs::create_symlink("Q.ewp", "Q.eww"); }, "Q",
                     "varnholm-cli: The output files Q.eww and Q.ewp are one and the same file; choose another "
                     "project name\n",
                     true});
    cases.push_back({"an output is a link to nothing",
                     [] {
                         fs::remove("Motor.eww");
                         fs::create_symlink("elsewhere.txt", "Motor.eww");
                     },
                     "Motor",
                     "varnholm-cli: The output file Motor.eww is a link to a file that does not exist; it is not "
                     "written through\n",
                     true});
    // A device is no file, nor is whatever standard output is open on.
    const std::pair<const char*, const char*> devices[] = {
        {"the project output is a link to /dev/null", "/dev/null"},
        {"the project output is a link to /dev/full", "/dev/full"},
    };
    for (const auto& [what, device] : devices) {
        cases.push_back({what, [device] { fs::create_symlink(device, "Motor.ewp"); }, "Motor", denied, false});
    }
    // Only a write open that appends may have it; the preview asks the flag.
    test::WriteBytes("append-probe", "");
    if (test::SetAppendOnly("append-probe", true)) {
        test::SetAppendOnly("append-probe", false);
        cases.push_back({"the project output is append-only",
                         [] {
                             test::WriteBytes("Motor.ewp", "append-only");
                             ASSERT_TRUE(test::SetAppendOnly("Motor.ewp", true));
                         },
                         "Motor", denied, false});
    } else {
        std::cout << "append-only files cannot be made here: that row is left out\n";
    }
    fs::remove("append-probe");
#endif
    // --no-clobber asks nothing more of a name that stands there.
    const std::string kept = "varnholm-cli: The output file Motor.eww exists already and is kept as it is\n";
    cases.push_back({"--no-clobber over a workspace output that is a directory",
                     [] {
                         fs::remove("Motor.eww");
                         fs::create_directory("Motor.eww");
                     },
                     "Motor", "", true, kept});
    cases.push_back({"--no-clobber over a workspace output held by another program", [&] { holder.Open("Motor.eww"); },
                     "Motor", "", true, kept});
    for (const Case& c : cases) {
        std::vector<std::vector<std::string>> optionSets;
        if (c.noClobberErr.empty()) optionSets = {{}, {"--dry-run"}};
        if (c.alsoWithNoClobber) optionSets.insert(optionSets.end(), {{"--no-clobber"}, {"--dry-run", "--no-clobber"}});
        for (const auto& options : optionSets) {
            std::string where = c.what;
            for (const auto& option : options) where += " " + option;
            holder.Close();
            for (const auto& entry : fs::directory_iterator(".")) {
#ifndef _WIN32
                if (entry.is_regular_file()) test::SetAppendOnly(entry.path().string(), false);
#endif
                std::error_code ignored;  // a link has no permissions of its own
                if (!entry.is_symlink())
                    fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
                fs::remove_all(entry.path());
            }
            PutTemplates();
            test::WriteBytes("Motor.eww", "the user's workspace");
            c.setUp();
            const std::map<std::string, std::string> before = Snapshot();
            std::vector<std::string> args = options;
            args.push_back(c.name);
            const Outcome outcome = RunCli(args);
            EXPECT_EQ(outcome.exitCode, 1) << where;
            EXPECT_EQ(outcome.out, "") << where;
            EXPECT_EQ(outcome.err, c.noClobberErr.empty() ? c.err : c.noClobberErr) << where;
            EXPECT_EQ(Snapshot(), before) << where;
        }
    }
    holder.Close();
#ifndef _WIN32
    if (fs::exists("Motor.ewp")) test::SetAppendOnly("Motor.ewp", false);
#endif
}

#ifdef _WIN32
// Names that lead outside the folder the user works in, or to no folder on a
// disk at all: the run and its preview give the same message and code,
// "File not found" is kept for the templates, and nothing is touched.
TEST_F(CliTest, WindowsNamesOutsideAnyFolderFailAlikeInRunAndPreview)
{
    PutTemplates();
    const struct {
        std::string name;
        std::string err;  // empty: whatever the system says, but the same twice
    } cases[] = {
        {"C:Motor", "varnholm-cli: C:Motor.eww: I/O error 123\n"},                     // the current folder of drive C:
        {"\\\\.\\C:", "varnholm-cli: \\\\.\\C:.eww: I/O error 123\n"},                 // the volume itself
        {"\\\\.\\pipe\\x", "varnholm-cli: \\\\.\\pipe\\x.eww: File access denied\n"},  // no folder on a disk
        {"\\\\localhost\\share\\x", ""},
    };
    for (const auto& c : cases) {
        const std::map<std::string, std::string> before = Snapshot();
        const Outcome preview = RunCli({"--dry-run", "--", c.name});
        const Outcome run = RunCli({"--", c.name});
        EXPECT_EQ(Snapshot(), before) << c.name;
        EXPECT_EQ(run.exitCode, 1) << c.name;
        EXPECT_EQ(preview.exitCode, run.exitCode) << c.name;
        EXPECT_EQ(preview.err, run.err) << c.name;
        if (!c.err.empty()) {
            EXPECT_EQ(run.err, c.err) << c.name;
        }
        EXPECT_EQ(run.err.find("File not found"), std::string::npos) << c.name << ": " << run.err;
    }
}
#endif

}  // namespace
}  // namespace varnholm
