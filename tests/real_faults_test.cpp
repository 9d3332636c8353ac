// Real failures of the system, no injection: a full disk, a file size limit,
// no file handles left, a file held by another process, names too long.
// Everything here runs as root in CI, so nothing relies on permission bits.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "in_out_error.h"
#include "line_files.h"
#include "project_generation.h"
#include "project_preview.h"
#include "scratch_directory.h"
#include "silent_listener.h"

namespace varnholm {
namespace {

namespace fs = std::filesystem;

const std::string kLongLine(200, 'L');

std::string LongWorkspace()
{
    std::string text;
    for (int i = 0; i < 40; ++i) text += kLongLine + ".ewp\r\n";
    return text;
}

std::string LongWorkspaceOutput()
{
    std::string text;
    for (int i = 0; i < 40; ++i) text += kLongLine + "Motor.ewp\r\n";
    return text;
}

// The code of the EInOutError the command raises, 0 on success.
int GenerateCode(const std::string& name)
{
    try {
        GenerateProjectFiles(name);
        return 0;
    } catch (const EInOutError& e) {
        return e.ErrorCode();
    }
}

// Runs `body` in a child process and returns its exit code; the limits a
// test sets there do not reach the test runner.
int InChild(const std::function<int()>& body)
{
    const pid_t pid = ::fork();
    if (pid == 0) _exit(body());
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class RealFaultTest : public test::InScratchDirectory {
protected:
    void SetUp() override
    {
        test::WriteBytes("ProgA.eww", LongWorkspace());
        test::WriteBytes("ProgA.ewp", "p.bin\r\n");
    }
};

// Runs `body` in a child whose working directory is a file system of one
// page, where the templates are links to those outside it, so that the first
// output fills it. What the output holds afterwards is copied out to
// `leftName`, as the file system goes with the child. The child's exit code,
// or kNoMount where no file system can be mounted here.
constexpr int kNoMount = 125;
int OnAFullFileSystem(const std::function<int()>& body, const std::string& output, const std::string& leftName)
{
    fs::create_directory("small");
    return InChild([&] {
        const uid_t uid = ::geteuid();
        const gid_t gid = ::getegid();
        if (::unshare(CLONE_NEWNS) != 0) {
            // Not root: a namespace of its own, where this user is.
            if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return kNoMount;
            test::WriteBytes("/proc/self/setgroups", "deny");
            test::WriteBytes("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1");
            test::WriteBytes("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
        }
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return kNoMount;
        if (::mount("tmpfs", "small", "tmpfs", 0, "size=4k,nr_inodes=16") != 0) return kNoMount;
        fs::create_symlink("../ProgA.eww", "small/ProgA.eww");
        fs::create_symlink("../ProgA.ewp", "small/ProgA.ewp");
        fs::current_path("small");
        const int code = body();
        const std::optional<std::string> left = test::ReadBytes(output);
        if (left) test::WriteBytes("../" + leftName, *left);
        return code;
    });
}

TEST_F(RealFaultTest, FullDisk)
{
    const int code = OnAFullFileSystem(
        [] {
            const int code = GenerateCode("Motor") & 0x7F;
            return fs::exists("Motor.ewp") ? 124 : code;  // the project phase must not run
        },
        "Motor.eww", "left.eww");
    if (code == kNoMount) GTEST_SKIP() << "no file system can be mounted here";
    EXPECT_EQ(code, 112);
    // The loads written before the disk filled: whole lines and the start
    // of the line being written.
    const std::optional<std::string> left = test::ReadBytes("left.eww");
    ASSERT_TRUE(left.has_value());
    EXPECT_EQ(left->size() % 128, 0u);
    EXPECT_GT(left->size(), 0u);
    EXPECT_LT(left->size(), LongWorkspaceOutput().size());
    EXPECT_EQ(LongWorkspaceOutput().compare(0, left->size(), *left), 0) << "not the output's start";
    EXPECT_EQ(test::ReadBytes("ProgA.eww"), LongWorkspace());
}

TEST_F(RealFaultTest, FileSizeLimit)
{
    const int code = InChild([] {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{1000, 1000};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        return GenerateCode("Motor");
    });
    EXPECT_EQ(code, 223);  // "I/O error 223": the file is too large
    const std::string written = *test::ReadBytes("Motor.eww");
    EXPECT_EQ(written.size(), 1000u) << "the last buffer load is cut at the limit";
    const std::string expected = LongWorkspaceOutput();
    EXPECT_TRUE(expected.compare(0, written.size(), written) == 0) << "not a prefix of the right output";
}

TEST_F(RealFaultTest, TooManyOpenFiles)
{
    const int code = InChild([] {
        // Leave exactly one free descriptor: enough for the workspace
        // template, none for the project template, which is opened before
        // any output is made.
        int firstFree = 0;
        while (::fcntl(firstFree, F_GETFD) != -1) ++firstFree;
        int secondFree = firstFree + 1;
        while (::fcntl(secondFree, F_GETFD) != -1) ++secondFree;
        const rlimit limit{static_cast<rlim_t>(secondFree), static_cast<rlim_t>(secondFree)};
        ::setrlimit(RLIMIT_NOFILE, &limit);
        return GenerateCode("Motor");
    });
    EXPECT_EQ(code, 4);
    EXPECT_FALSE(fs::exists("Motor.eww"));
    EXPECT_EQ(InOutErrorMessage(4), "Too many open files");
}

TEST_F(RealFaultTest, OutputThatIsADirectory)
{
    fs::create_directory("Motor.eww");
    EXPECT_EQ(GenerateCode("Motor"), 5);
    EXPECT_TRUE(fs::is_directory("Motor.eww"));
    EXPECT_FALSE(fs::exists("Motor.ewp"));
}

TEST_F(RealFaultTest, FileHeldByAnotherProcess)
{
    test::WriteBytes("Motor.ewp", "held by someone else\r\n");
    for (const std::string held : {"ProgA.eww", "Motor.ewp"}) {
        int ready[2];
        int release[2];
        ASSERT_EQ(::pipe(ready), 0);
        ASSERT_EQ(::pipe(release), 0);
        const pid_t holder = ::fork();
        if (holder == 0) {
            LineWriter writer;
            writer.Open(held);
            char byte = 'x';
            (void)!::write(ready[1], &byte, 1);
            (void)!::read(release[0], &byte, 1);
            _exit(0);
        }
        char byte = 0;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        EXPECT_EQ(GenerateCode("Motor"), 32) << held;
        (void)!::write(release[1], &byte, 1);
        ::waitpid(holder, nullptr, 0);
        for (const int fd : {ready[0], ready[1], release[0], release[1]}) ::close(fd);
    }
    EXPECT_EQ(test::ReadBytes("Motor.ewp"), "held by someone else\r\n");
    EXPECT_EQ(test::ReadBytes("ProgA.eww"), LongWorkspace());
}

TEST_F(RealFaultTest, NameTooLong)
{
    EXPECT_EQ(GenerateCode(std::string(300, 'n')), 206);
    EXPECT_EQ(InOutErrorMessage(206), "I/O error 206");
}

// Runs `body` in a child as an ordinary user, who may write the scratch
// folder: as nobody where the tests run as root, who may read any file.
int AsOrdinaryUser(const std::function<int()>& body)
{
    constexpr uid_t kNobody = 65534;
    const bool root = ::geteuid() == 0;
    if (root) {
        ::chmod(".", 0777);
        for (const auto& entry : fs::directory_iterator(".")) {
            ::lchown(entry.path().c_str(), kNobody, kNobody);
        }
    }
    return InChild([&] {
        if (root && (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
                     ::setresuid(kNobody, kNobody, kNobody) != 0)) {
            return 100;
        }
        return body();
    });
}

// An output this user may write but not read: the run never reads an
// output, so it writes it through a write-only open, and the preview says
// it would replace it.
TEST_F(RealFaultTest, AnOutputTheUserMayWriteButNotReadIsWritten)
{
    test::WriteBytes("Motor.eww", "the user's");
    ::chmod("Motor.eww", 0200);
    struct Replaces : PreviewListener {
        void Output(const std::string& output, const std::string&, bool replaces) override
        {
            if (output == "Motor.eww") workspaceReplaced = replaces;
        }
        void InsertionStarts(const std::string&, std::uint64_t) override {}
        void InsertionPart(std::string_view) override {}
        void InsertionEnds() override {}
        bool workspaceReplaced = false;
    };
    const auto code = [](const std::function<void()>& body) {
        try {
            body();
            return 0;
        } catch (const EInOutError& e) {
            return e.ErrorCode() & 0x7F;
        }
    };
    EXPECT_EQ(AsOrdinaryUser([&] {
                  Replaces told;
                  const int failed = code([&] { PreviewProjectFiles("Motor", Existing::kReplace, told); });
                  return failed != 0 ? failed : told.workspaceReplaced ? 0 : 99;
              }),
              0)
        << "the preview: 99 when it would not replace the file";
    EXPECT_EQ(test::ReadBytes("Motor.eww"), "the user's");
    EXPECT_EQ(AsOrdinaryUser([&] { return code([] { GenerateProjectFiles("Motor"); }); }), 0) << "the run";
    ::chmod("Motor.eww", 0600);
    EXPECT_EQ(test::ReadBytes("Motor.eww"), LongWorkspaceOutput());
}

// What a run or its preview of "Motor" threw, as the command line prints
// it ("FILE: MESSAGE" for a failed file operation), or "success".
std::string RunOrPreviewOutcome(bool preview)
{
    test::SilentListener silent;
    try {
        if (preview) {
            PreviewProjectFiles("Motor", Existing::kReplace, silent);
        } else {
            GenerateProjectFiles("Motor");
        }
    } catch (const EInOutError& e) {
        return e.FileName() + ": " + e.Message();
    } catch (const Exception& e) {
        return e.Message();
    }
    return "success";
}

// An existing output that the user may not write is refused before the
// other output is made: in a folder where files may only be added, a file
// made could not be taken away again. Run and preview say the same.
TEST_F(RealFaultTest, AnOutputRefusedIsFoundBeforeTheOtherIsMade)
{
    test::WriteBytes("Motor.ewp", "not yours");
    if (!test::SetAppendOnly(".", true)) GTEST_SKIP() << "no append-only folder can be made here";
    for (const bool preview : {false, true}) {
        const std::string where = preview ? "preview" : "run";
        // Owned by the user, who may not write it all the same.
        const int code = AsOrdinaryUser([&] {
            ::chmod("Motor.ewp", 0);
            return RunOrPreviewOutcome(preview) == "Motor.ewp: File access denied" ? 0 : 1;
        });
        EXPECT_EQ(code, 0) << where << ": another message";
        EXPECT_FALSE(fs::exists("Motor.eww")) << where << ": the workspace output was made";
    }
    test::SetAppendOnly(".", false);
    ::chmod("Motor.ewp", 0600);
    EXPECT_EQ(test::ReadBytes("Motor.ewp"), "not yours");
}

// An output this user may write but not read, locked by another program:
// the preview, which may not open it to test a lock, finds the lock in the
// system's table and says what the run says.
TEST_F(RealFaultTest, AnOutputTheUserMayOnlyWriteHeldByAnotherIsToldByThePreviewToo)
{
    test::WriteBytes("Motor.eww", "the user's");
    const struct {
        const char* what;
        int command;
    } locks[] = {{"a lock of the open file (OFD)", F_OFD_SETLK}, {"a lock of the process (lockf)", F_SETLK}};
    for (const auto& lock : locks) {
        const int held = ::open("Motor.eww", O_WRONLY | O_CLOEXEC);
        ASSERT_GE(held, 0);
        struct flock whole {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        ASSERT_EQ(::fcntl(held, lock.command, &whole), 0) << lock.what;
        for (const bool preview : {true, false}) {
            const int code = AsOrdinaryUser([&] {
                ::chmod("Motor.eww", 0200);
                return RunOrPreviewOutcome(preview) == "Motor.eww: I/O error 32" ? 0 : 1;
            });
            EXPECT_EQ(code, 0) << lock.what << (preview ? ", preview" : ", run") << ": not I/O error 32";
        }
        ::close(held);
    }
    ::chmod("Motor.eww", 0600);
    EXPECT_EQ(test::ReadBytes("Motor.eww"), "the user's");
    EXPECT_FALSE(fs::exists("Motor.ewp"));
}

// The kernel's own guard for shared folders, off for the life of one
// object where this user may set it (root, outside a container that
// forbids it), so that the rule is seen to be the program's own.
class KernelGuardsOff {
public:
    KernelGuardsOff()
    {
        for (const char* name : {"/proc/sys/fs/protected_regular", "/proc/sys/fs/protected_symlinks"}) {
            const std::optional<std::string> value = test::ReadBytes(name);
            if (!value) continue;
            std::FILE* file = std::fopen(name, "w");
            if (file == nullptr) continue;
            std::fputs("0", file);
            if (std::fclose(file) == 0) saved_.push_back({name, *value});
        }
    }
    ~KernelGuardsOff()
    {
        for (const auto& [name, value] : saved_) {
            if (std::FILE* file = std::fopen(name.c_str(), "w")) {
                std::fputs(value.c_str(), file);
                std::fclose(file);
            }
        }
    }

private:
    std::vector<std::pair<std::string, std::string>> saved_;
};

// In a sticky folder others may write (as /tmp), an output another user
// planted, a link to a file elsewhere or a file anyone may write, is refused
// to root and to an ordinary user alike, by run and preview, whatever the
// kernel's settings; an output of this user or of the folder's owner is
// written as anywhere.
TEST_F(RealFaultTest, AnOutputAnotherUserPlantedInASharedFolderIsRefused)
{
    if (::geteuid() != 0) GTEST_SKIP() << "files of other users are made by root";
    constexpr uid_t kPlanter = 65533;
    constexpr uid_t kNobody = 65534;
    const KernelGuardsOff guardsOff;
    test::WriteBytes("outside.txt", "a file outside the folder");
    ::chmod("outside.txt", 0666);
    const struct {
        const char* what;
        bool link;     // a link to outside.txt, else a file
        uid_t owner;   // of what is planted
        uid_t runner;  // who runs Varnholm
        bool refused;
    } cases[] = {
        {"root, a link another user planted", true, kPlanter, 0, true},
        {"root, a file another user planted", false, kPlanter, 0, true},
        {"an ordinary user, a link another user planted", true, kPlanter, kNobody, true},
        {"an ordinary user, a file another user planted", false, kPlanter, kNobody, true},
        {"an ordinary user, a file of the folder's owner", false, 0, kNobody, false},
        {"an ordinary user, a link of that user's own", true, kNobody, kNobody, false},
        {"root, a file of root's own", false, 0, 0, false},
    };
    for (const bool preview : {false, true}) {
        for (const auto& c : cases) {
            const std::string where = std::string(c.what) + (preview ? ", preview" : ", run");
            fs::remove_all("shared");
            fs::create_directory("shared");
            ::chmod("shared", 01777);
            test::WriteBytes("shared/ProgA.eww", LongWorkspace());
            test::WriteBytes("shared/ProgA.ewp", "p.bin\r\n");
            test::WriteBytes("outside.txt", "a file outside the folder");
            if (c.link) {
                fs::create_symlink("../outside.txt", "shared/Motor.eww");
            } else {
                test::WriteBytes("shared/Motor.eww", "planted");
                ::chmod("shared/Motor.eww", 0666);
            }
            ASSERT_EQ(::lchown("shared/Motor.eww", c.owner, c.owner), 0) << where;
            const int code = InChild([&] {
                if (c.runner != 0 && (::setgroups(0, nullptr) != 0 || ::setresgid(c.runner, c.runner, c.runner) != 0 ||
                                      ::setresuid(c.runner, c.runner, c.runner) != 0)) {
                    return 100;
                }
                if (::chdir("shared") != 0) return 101;
                const std::string outcome = RunOrPreviewOutcome(preview);
                if (c.refused) return outcome == "Motor.eww: File access denied" ? 0 : 1;
                return outcome == "success" ? 0 : 2;
            });
            EXPECT_EQ(code, 0) << where << (code == 1 ? ": not refused" : code == 2 ? ": no success" : "");
            const std::string planted = c.link ? "a file outside the folder" : "planted";
            const bool written = !c.refused && !preview;
            EXPECT_EQ(test::ReadBytes(c.link ? "outside.txt" : "shared/Motor.eww"),
                      written ? LongWorkspaceOutput() : planted)
                << where;
            if (c.refused) {
                EXPECT_FALSE(fs::exists("shared/Motor.ewp")) << where;
            }
        }
    }
    fs::remove_all("shared");
}

// A lease another program holds on an output (a file server or an indexer
// may take one) makes the run's open, which never waits, fail: the preview
// finds it in the system's lock table and says the same, without breaking it.
TEST_F(RealFaultTest, ALeaseOnAnOutputIsToldByThePreviewAsByTheRun)
{
    test::WriteBytes("Motor.eww", "the user's");
    // The break of the lease the run's open starts is told to this process.
    struct sigaction ignore {};
    struct sigaction before {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGIO, &ignore, &before);
    const int held = ::open("Motor.eww", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    if (::fcntl(held, F_SETLEASE, F_RDLCK) != 0) {
        ::close(held);
        ::sigaction(SIGIO, &before, nullptr);
        GTEST_SKIP() << "this file system takes no lease";
    }
    EXPECT_EQ(RunOrPreviewOutcome(true), "Motor.eww: I/O error 32") << "preview";
    EXPECT_EQ(RunOrPreviewOutcome(false), "Motor.eww: I/O error 32") << "run";
    ::close(held);
    ::sigaction(SIGIO, &before, nullptr);
    EXPECT_EQ(test::ReadBytes("Motor.eww"), "the user's");
    EXPECT_FALSE(fs::exists("Motor.ewp"));
}

#if defined(__SANITIZE_ADDRESS__)
#define VARNHOLM_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VARNHOLM_UNDER_ASAN 1
#endif
#endif

// A line longer than the memory the process may have, whose stretch after a
// marker low in the list must wait to its end (no higher marker comes), is
// copied all the same, and previewed: nothing of it is held.
TEST_F(RealFaultTest, LineLongerThanTheMemoryThatCanBeHad)
{
#ifdef VARNHOLM_UNDER_ASAN
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
#else
    // ".sim" early, then a sparse run of NUL bytes, which are ordinary
    // characters, past the limit below.
    constexpr off_t kLineSize = off_t{128} << 20;
    test::WriteBytes("ProgA.ewp", "head.sim");
    {
        const int fd = ::open("ProgA.ewp", O_WRONLY);
        ASSERT_EQ(::ftruncate(fd, kLineSize), 0);
        ::close(fd);
    }
    const auto limited = [](const std::function<void()>& body) {
        return InChild([&] {
            const rlimit limit{rlim_t{100} << 20, rlim_t{100} << 20};
            ::setrlimit(RLIMIT_AS, &limit);
            try {
                body();
            } catch (...) {
                return 1;
            }
            return 0;
        });
    };
    // What the preview tells: where each line starts, and of the last line
    // its first bytes and its size.
    struct Told : PreviewListener {
        void Output(const std::string&, const std::string&, bool) override {}
        void InsertionStarts(const std::string& name, std::uint64_t line) override
        {
            starts.push_back(name + ":" + std::to_string(line));
            first.clear();
            size = 0;
        }
        void InsertionPart(std::string_view bytes) override
        {
            size += bytes.size();
            first.append(bytes.substr(0, 16 - std::min<std::size_t>(first.size(), 16)));
        }
        void InsertionEnds() override {}
        std::vector<std::string> starts;
        std::string first;
        std::uint64_t size = 0;
    };
    EXPECT_EQ(limited([] {
                  Told told;
                  PreviewProjectFiles("Motor", Existing::kReplace, told);
                  const bool right = told.starts.size() == 41 && told.starts.front() == "ProgA.eww:1" &&
                                     told.starts.back() == "ProgA.ewp:1" &&
                                     told.first == std::string("headMotor.sim\0\0\0", 16) &&
                                     told.size == static_cast<std::uint64_t>(kLineSize) + 5;
                  if (!right) throw 0;
              }),
              0)
        << "the preview";
    EXPECT_FALSE(fs::exists("Motor.ewp"));
    EXPECT_EQ(limited([] { GenerateProjectFiles("Motor"); }), 0) << "the run";
    EXPECT_EQ(test::ReadBytes("Motor.eww"), LongWorkspaceOutput());
    ASSERT_EQ(fs::file_size("Motor.ewp"), static_cast<std::uintmax_t>(kLineSize + 5 + 2));
    std::string start(16, '\0');
    const int fd = ::open("Motor.ewp", O_RDONLY);
    ASSERT_EQ(::pread(fd, start.data(), start.size(), 0), 16);
    std::string end(4, '\0');
    ASSERT_EQ(::pread(fd, end.data(), end.size(), kLineSize + 5 + 2 - 4), 4);
    ::close(fd);
    EXPECT_EQ(start, std::string("headMotor.sim\0\0\0", 16));
    EXPECT_EQ(end, std::string("\0\0\r\n", 4));
#endif
}

}  // namespace
}  // namespace varnholm
