// What the process meets from outside on Linux: a closed pipe, a file-size
// limit, standard descriptors it was started without, its own standard
// streams as templates, and real signals sent in the middle of a run. Each
// runs the real varnholm-cli in a child set up as a parent would leave it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "scratch_directory.h"

namespace varnholm {
namespace {

namespace fs = std::filesystem;

// Starts varnholm-cli with `args`, standard error into the file "err", after
// `setUp` has run in the child (descriptors, limits, signals as a parent
// leaves them). Returns its pid.
pid_t Start(
    const std::vector<std::string>& args, const std::function<void()>& setUp = [] {})
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int err = ::open("err", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(err, 2);
        ::close(err);
        setUp();
        std::vector<char*> argv{const_cast<char*>(VARNHOLM_CLI)};
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        ::execv(VARNHOLM_CLI, argv.data());
        _exit(127);
    }
    return pid;
}

// The exit code, or 1000 + the signal that ended it.
int Wait(pid_t pid)
{
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
}

int RunCli(
    const std::vector<std::string>& args, const std::function<void()>& setUp = [] {})
{
    return Wait(Start(args, setUp));
}

void Dispose(int signal, void (*disposition)(int))
{
    struct sigaction action {};
    action.sa_handler = disposition;
    ::sigaction(signal, &action, nullptr);
}

const std::string kWorkspace = "w.ewp\r\n";
const std::string kProjectLine = "<source file=\"C:\\work\\src\\main.d79\" build=\"4.12.7\"/>\r\n";
const std::string kProjectLineOut = "<source file=\"C:\\work\\src\\mainMotor.d79\" build=\"4.12.7\"/>\r\n";

class CliProcessTest : public test::InScratchDirectory {
protected:
    void SetUp() override
    {
        test::WriteBytes("ProgA.eww", kWorkspace);
        test::WriteBytes("ProgA.ewp", "p.bin\r\n");
    }
    // A project template big enough that a run is still copying it well
    // after it began to write, on any machine and under the sanitizers.
    static void PutLargeProjectTemplate(std::size_t lines)
    {
        std::string chunk;
        for (int i = 0; i < 4096; ++i) chunk += kProjectLine;
        std::FILE* file = std::fopen("ProgA.ewp", "wb");
        for (std::size_t i = 0; i < lines / 4096; ++i) std::fwrite(chunk.data(), 1, chunk.size(), file);
        std::fclose(file);
    }
};

// A reader that went away makes every write a write error, told in the
// program's words with exit code 1, whatever the parent did with SIGPIPE.
TEST_F(CliProcessTest, AClosedPipeIsAWriteError)
{
    for (void (*disposition)(int) : {SIG_DFL, SIG_IGN}) {
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"--help"}, {"--version"}, {"Motor"}, {"--dry-run", "Motor"}}) {
            const std::string where = args[0] + (disposition == SIG_DFL ? ", SIGPIPE default" : ", SIGPIPE ignored");
            int ends[2];
            ASSERT_EQ(::pipe(ends), 0);
            ::close(ends[0]);  // nobody will ever read
            const int code = RunCli(args, [&] {
                Dispose(SIGPIPE, disposition);
                ::dup2(ends[1], 1);
                ::close(ends[1]);
            });
            ::close(ends[1]);
            EXPECT_EQ(code, 1) << where;
            EXPECT_EQ(test::ReadBytes("err"), "varnholm-cli: write error: Broken pipe\n") << where;
        }
    }
}

// A file-size limit is a failed write, "I/O error 223", with what a failed
// write leaves on disk: the output holds the loads written before it, and
// the project file this run would have made is not left behind.
TEST_F(CliProcessTest, AFileSizeLimitIsAFailedWriteWhateverTheParentDidWithSigxfsz)
{
    std::string workspace;
    for (int i = 0; i < 400; ++i) workspace += std::string(300, 'x') + ".ewp\r\n";
    test::WriteBytes("ProgA.eww", workspace);
    for (void (*disposition)(int) : {SIG_DFL, SIG_IGN}) {
        const std::string where = disposition == SIG_DFL ? "SIGXFSZ default" : "SIGXFSZ ignored";
        fs::remove("Motor.ewp");
        test::WriteBytes("Motor.eww", "the user's workspace");
        const int code = RunCli({"Motor"}, [&] {
            Dispose(SIGXFSZ, disposition);
            const rlimit limit{64 * 1024, 64 * 1024};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        });
        EXPECT_EQ(code, 1) << where;
        EXPECT_EQ(test::ReadBytes("err"), "varnholm-cli: Motor.eww: I/O error 223\n") << where;
        EXPECT_EQ(fs::file_size("Motor.eww"), 64u * 1024u) << where;
        EXPECT_FALSE(fs::exists("Motor.ewp")) << where;
    }
}

// Started with standard descriptors closed, the program opens them on the
// null device first: the templates and outputs it opens are never taken for
// its own streams.
TEST_F(CliProcessTest, StandardDescriptorsClosedAtStartAreNoFileOfTheRun)
{
    test::WriteBytes("Motor.eww", "the user's workspace");
    const int code = RunCli({"Motor"}, [] {
        for (int fd = 0; fd <= 2; ++fd) ::close(fd);
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(test::ReadBytes("Motor.eww"), "wMotor.ewp\r\n");
    EXPECT_EQ(test::ReadBytes("Motor.ewp"), "pMotor.bin\r\n");
}

// A template that standard output or error goes to would take the program's
// own words, and a preview would read them back: refused, by identity,
// before any file is made, and the template keeps its bytes.
TEST_F(CliProcessTest, ATemplateThatIsAStandardStreamIsRefused)
{
    const struct {
        std::string what;
        std::string file;  // opened for appending on the stream
        int stream;
        std::string refused;
        std::string streamName;
    } cases[] = {
        {"standard output appends to the workspace template", "ProgA.eww", 1, "ProgA.eww", "output"},
        {"standard output appends to the project template", "ProgA.ewp", 1, "ProgA.ewp", "output"},
        {"standard output appends to a link to the workspace template", "link", 1, "ProgA.eww", "output"},
        {"standard error appends to the project template", "ProgA.ewp", 2, "ProgA.ewp", "error"},
    };
    for (const bool preview : {false, true}) {
        for (const auto& c : cases) {
            const std::string where = c.what + (preview ? ", preview" : ", run");
            SetUp();
            fs::remove("link");
            fs::create_symlink("ProgA.eww", "link");
            std::vector<std::string> args{"Motor"};
            if (preview) args.insert(args.begin(), "--dry-run");
            const int code = RunCli(args, [&] {
                const int fd = ::open(c.file.c_str(), O_WRONLY | O_APPEND);
                if (c.stream == 1) {
                    ::dup2(fd, 1);
                } else {
                    ::dup2(1, 9);  // no words into the template but the message
                    ::dup2(fd, 2);
                }
                ::close(fd);
            });
            const std::string message = "varnholm-cli: The template " + c.refused + " is this program's own standard " +
                                        c.streamName + "; send that elsewhere\n";
            EXPECT_EQ(code, 1) << where;
            if (c.stream == 1) {
                EXPECT_EQ(test::ReadBytes("err"), message) << where;
                EXPECT_EQ(test::ReadBytes(c.refused), c.refused == "ProgA.eww" ? kWorkspace : "p.bin\r\n") << where;
            } else {
                EXPECT_EQ(test::ReadBytes(c.refused), "p.bin\r\n" + message) << where;
            }
            EXPECT_FALSE(fs::exists("Motor.eww")) << where;
            EXPECT_FALSE(fs::exists("Motor.ewp")) << where;
        }
    }
}

// Ctrl+C, a hang-up, a quit or a terminate in the middle of a run ends it as
// a failed write does: the workspace file is whole, the project file holds
// the lines written before, the message names it, and the exit code is the
// shell's for that signal.
TEST_F(CliProcessTest, ARealSignalMidCopyEndsTheRunAsAFailedWrite)
{
    constexpr std::size_t kLines = 4 * 1024 * 1024;  // 256 MB, beyond any run's first moments
    PutLargeProjectTemplate(kLines);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        const std::string name = strsignal(signal);
        fs::remove("Motor.eww");
        fs::remove("Motor.ewp");
        const pid_t pid = Start({"Motor"});
        // Sent once the project file has its first load, and so mid-copy:
        // the run goes on a moment at a time and is looked at while it is
        // stopped, so that it cannot end between the look and the signal,
        // however loaded the machine.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        std::error_code error;
        for (;;) {
            ::kill(pid, SIGSTOP);
            int status = 0;
            ::waitpid(pid, &status, WUNTRACED);
            ASSERT_TRUE(WIFSTOPPED(status)) << name << ": the run ended before any signal";
            if ((fs::file_size("Motor.ewp", error) > 0 && !error) || std::chrono::steady_clock::now() > deadline) break;
            ::kill(pid, SIGCONT);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        ::kill(pid, signal);
        ::kill(pid, SIGCONT);
        EXPECT_EQ(Wait(pid), 128 + signal) << name;
        EXPECT_EQ(test::ReadBytes("err"), "varnholm-cli: The run was stopped by SIG" +
                                              std::string(sigabbrev_np(signal)) +
                                              "; Motor.ewp holds only part of its lines\n")
            << name;
        EXPECT_EQ(test::ReadBytes("Motor.eww"), "wMotor.ewp\r\n") << name;
        const std::string project = test::ReadBytes("Motor.ewp").value_or("");
        EXPECT_GT(project.size(), 0u) << name;
        EXPECT_LT(project.size(), kLines * kProjectLineOut.size()) << name << ": stopped before its end";
        // Whole lines as made, and a part of the next as far as it was written.
        const std::size_t whole = project.size() / kProjectLineOut.size();
        for (std::size_t line = 0; line < whole; line += 997) {
            ASSERT_EQ(project.compare(line * kProjectLineOut.size(), kProjectLineOut.size(), kProjectLineOut), 0)
                << name << ", line " << line;
        }
        EXPECT_EQ(project.substr(whole * kProjectLineOut.size()),
                  kProjectLineOut.substr(0, project.size() % kProjectLineOut.size()))
            << name;
    }
}

// A file system image in the scratch folder, mounted through its FUSE
// driver for the life of the object, as a user's USB stick is.
class FuseMount {
public:
    // kind: "exfat" or "fat".
    explicit FuseMount(const std::string& kind) : kind_(kind), image_(kind + ".img")
    {
        fs::create_directory("mnt");
        if (std::system(
                ("truncate -s 16M " + image_ + " && mkfs." + kind + " " + image_ + " >/dev/null 2>&1").c_str()) != 0) {
            problem_ = "mkfs." + kind + " failed";
            return;
        }
        Mount();
    }
    ~FuseMount() { Unmount(); }
    FuseMount(const FuseMount&) = delete;
    FuseMount& operator=(const FuseMount&) = delete;

    bool Remount()
    {
        Unmount();
        return Mount();
    }
    const std::string& Problem() const { return problem_; }

private:
    bool Mount()
    {
        if (kind_ == "fat") {
            mounted_ = std::system(("fusefat -o rw+ " + image_ + " mnt >/dev/null 2>&1").c_str()) == 0;
        } else {
            // As root the driver asks for a block device: a loop device on the image.
            std::FILE* pipe = ::popen(("losetup -f --show " + image_ + " 2>/dev/null").c_str(), "r");
            char device[64] = {};
            if (pipe != nullptr && std::fgets(device, sizeof device, pipe) != nullptr) {
                loop_ = std::string(device, std::strcspn(device, "\n"));
            }
            if (pipe != nullptr) ::pclose(pipe);
            if (loop_.empty()) {
                problem_ = "no loop device for the image";
                return false;
            }
            mounted_ = std::system(("mount.exfat-fuse " + loop_ + " mnt >/dev/null 2>&1").c_str()) == 0;
        }
        if (!mounted_) problem_ = "the FUSE driver did not mount the image";
        return mounted_;
    }
    void Unmount()
    {
        if (mounted_) (void)std::system("umount mnt");
        mounted_ = false;
        if (!loop_.empty()) (void)std::system(("losetup -d " + loop_).c_str());
        loop_.clear();
    }

    std::string kind_;
    std::string image_;
    std::string loop_;
    std::string problem_;
    bool mounted_ = false;
};

// On a file system that folds letter case (FAT and exFAT through their FUSE
// drivers, which even give each spelling an identity of its own), an output
// that is a template under another spelling is refused as the template
// itself, by run and preview, and the templates keep their bytes.
TEST_F(CliProcessTest, AnOutputThatIsATemplateUnderAnotherSpellingIsRefusedWhereTheFolderFoldsCase)
{
    if (::geteuid() != 0 || !fs::exists("/dev/fuse")) GTEST_SKIP() << "FUSE mounts need root and /dev/fuse";
    const std::string workspace = "[ws]\r\nproject = ProgA.ewp\r\n";
    for (const std::string kind : {"exfat", "fat"}) {
        // Built once per kind: the mount is undone before the next.
        std::optional<FuseMount> mount(std::in_place, kind);
        ASSERT_EQ(mount->Problem(), "") << kind;
        test::WriteBytes("mnt/ProgA.eww", workspace);
        test::WriteBytes("mnt/ProgA.ewp", "p.d79\r\n");
        for (const bool preview : {false, true}) {
            for (const std::string name : {"proga", "PROGA", "Proga", "progA", "ProgA"}) {
                const std::string where = kind + ", " + name + (preview ? ", preview" : ", run");
                std::vector<std::string> args{"-C", "mnt", name};
                if (preview) args.insert(args.begin(), "--dry-run");
                EXPECT_EQ(RunCli(args), 1) << where;
                EXPECT_EQ(test::ReadBytes("err"), "varnholm-cli: The output file " + name +
                                                      ".eww is the template ProgA.eww itself; choose another "
                                                      "project name\n")
                    << where;
            }
        }
        EXPECT_EQ(RunCli({"-C", "mnt", "Motor"}), 0) << kind;
        ASSERT_TRUE(mount->Remount()) << kind << ": " << mount->Problem();
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator("mnt")) names.insert(entry.path().filename().string());
        EXPECT_EQ(names, (std::set<std::string>{"Motor.eww", "Motor.ewp", "ProgA.eww", "ProgA.ewp"})) << kind;
        EXPECT_EQ(test::ReadBytes("mnt/ProgA.eww"), workspace) << kind;
        EXPECT_EQ(test::ReadBytes("mnt/ProgA.ewp"), "p.d79\r\n") << kind;
        EXPECT_EQ(test::ReadBytes("mnt/Motor.eww"), "[ws]\r\nproject = ProgAMotor.ewp\r\n") << kind;
        mount.reset();
        fs::remove(kind + ".img");
    }
}

}  // namespace
}  // namespace varnholm
