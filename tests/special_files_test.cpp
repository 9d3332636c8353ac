// Files that are not plain files where a template or an output should be:
// pipes, sockets, devices. None may hold the command up or swallow bytes.
// Each case runs in a child process with an alarm, so that a hang is a
// failure rather than a test run that never ends.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "in_out_error.h"
#include "project_generation.h"
#include "project_preview.h"
#include "scratch_directory.h"
#include "silent_listener.h"

namespace varnholm {
namespace {

namespace fs = std::filesystem;

constexpr int kHung = 99;

// The code of the EInOutError that `command` raises (0 on success), in a
// child that an alarm ends after a few seconds.
int CodeWithin(const std::function<void()>& command)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::alarm(5);
        try {
            command();
            _exit(0);
        } catch (const EInOutError& e) {
            _exit(e.ErrorCode() & 0x7F);
        }
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : kHung;
}

int GenerateCodeWithin(const std::string& name)
{
    return CodeWithin([&] { GenerateProjectFiles(name); });
}

int PreviewCodeWithin(const std::string& name)
{
    test::SilentListener listener;
    return CodeWithin([&] { PreviewProjectFiles(name, Existing::kReplace, listener); });
}

// A listening Unix socket at `name` that stays for the test's lifetime.
class SocketFile {
public:
    explicit SocketFile(const std::string& name) : fd_(::socket(AF_UNIX, SOCK_STREAM, 0))
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, name.c_str(), sizeof address.sun_path - 1);
        EXPECT_EQ(::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ::listen(fd_, 1);
    }
    ~SocketFile() { ::close(fd_); }
    SocketFile(const SocketFile&) = delete;
    SocketFile& operator=(const SocketFile&) = delete;

private:
    int fd_;
};

// Bytes waiting in the pipe `name`, read without waiting.
std::string PendingInPipe(const std::string& name)
{
    const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK);
    std::string bytes;
    char chunk[256];
    ssize_t got;
    while ((got = ::read(fd, chunk, sizeof chunk)) > 0) bytes.append(chunk, static_cast<std::size_t>(got));
    ::close(fd);
    return bytes;
}

class SpecialFileTest : public test::InScratchDirectory {
protected:
    void SetUp() override
    {
        test::WriteBytes("ProgA.eww", "w.ewp\r\n");
        test::WriteBytes("ProgA.ewp", "p.sim\r\n");
    }
};

TEST_F(SpecialFileTest, TemplatesThatAreNoPlainFileAreRefused)
{
    using Made = std::unique_ptr<SocketFile>;  // what must outlive the case, if anything
    const struct {
        const char* what;
        std::function<Made()> make;
    } cases[] = {
        {"a pipe",
         [] {
             ::mkfifo("ProgA.eww", 0600);
             return Made();
         }},
        {"a socket", [] { return std::make_unique<SocketFile>("ProgA.eww"); }},
        {"a link to /dev/zero",
         [] {
             fs::create_symlink("/dev/zero", "ProgA.eww");
             return Made();
         }},
        {"a link to /dev/null",
         [] {
             fs::create_symlink("/dev/null", "ProgA.eww");
             return Made();
         }},
        {"a directory",
         [] {
             fs::create_directory("ProgA.eww");
             return Made();
         }},
    };
    for (const auto& c : cases) {
        fs::remove("ProgA.eww");
        fs::remove("Motor.eww");
        const Made kept = c.make();
        EXPECT_EQ(GenerateCodeWithin("Motor"), 5) << c.what;
        EXPECT_FALSE(fs::exists("Motor.eww")) << c.what << ": no output is made";
        EXPECT_FALSE(fs::exists("Motor.ewp")) << c.what << ": the project phase must not run";
    }
}

TEST_F(SpecialFileTest, OutputsThatWouldSwallowTheBytesAreRefusedBeforeAnyIsWritten)
{
    // A template larger than a pipe holds, so that writing it would block.
    test::WriteBytes("ProgA.eww", std::string(200000, 'w') + ".ewp\r\n");
    for (const char* output : {"Motor.eww", "Motor.ewp"}) {
        ::mkfifo(output, 0600);
        EXPECT_EQ(GenerateCodeWithin("Motor"), 5) << "pipe " << output;
        EXPECT_EQ(PendingInPipe(output), "") << "pipe " << output;
        fs::remove(output);
        {
            const SocketFile socket(output);
            EXPECT_EQ(GenerateCodeWithin("Motor"), 5) << "socket " << output;
        }
        fs::remove(output);
        fs::remove("Motor.eww");
    }
}

// An output that is a device, or a name that stands for whatever a
// descriptor is open on, is refused by the run and its preview alike, before
// anything is made: "generated" is only ever said of files.
TEST_F(SpecialFileTest, OutputsThatAreDevicesAreRefusedByRunAndPreview)
{
    // A regular file behind a descriptor link, which must stay as it is.
    test::WriteBytes("behind.txt", "kept");
    const int behind = ::open("behind.txt", O_RDWR);
    ASSERT_GE(behind, 0);
    const struct {
        std::string what;
        std::string target;
    } cases[] = {
        {"a link to /dev/null", "/dev/null"},
        {"a link to /dev/zero", "/dev/zero"},
        {"a link to /dev/full", "/dev/full"},
        {"a link to /dev/stdout", "/dev/stdout"},
        {"a link to a descriptor open on a regular file", "/proc/self/fd/" + std::to_string(behind)},
        {"a link to the same through /dev/fd", "/dev/fd/" + std::to_string(behind)},
        {"a character device", ""},
    };
    for (const auto& c : cases) {
        for (const char* output : {"Motor.eww", "Motor.ewp"}) {
            const std::string where = c.what + " as " + output;
            fs::remove_all("Motor.eww");
            fs::remove_all("Motor.ewp");
            if (!c.target.empty()) {
                fs::create_symlink(c.target, output);
            } else if (::mknod(output, S_IFCHR | 0666, ::makedev(1, 3)) != 0) {
                std::cout << "no device can be made here (" << std::strerror(errno) << "): " << where
                          << " is left out\n";
                continue;
            }
            EXPECT_EQ(PreviewCodeWithin("Motor"), 5) << where << ", preview";
            EXPECT_EQ(GenerateCodeWithin("Motor"), 5) << where << ", run";
            const char* other = std::string_view(output) == "Motor.eww" ? "Motor.ewp" : "Motor.eww";
            EXPECT_FALSE(fs::exists(fs::symlink_status(other))) << where << ": nothing is made";
            EXPECT_EQ(test::ReadBytes("behind.txt"), "kept") << where;
        }
    }
    ::close(behind);
    fs::remove_all("Motor.eww");
    fs::remove_all("Motor.ewp");
}

// A regular file in /dev/shm is a file like any other.
TEST_F(SpecialFileTest, AFileInDevShmIsAnOutputLikeAnyOther)
{
    const std::string file = "/dev/shm/varnholm-test-" + std::to_string(::getpid()) + ".eww";
    if (!fs::is_directory("/dev/shm")) GTEST_SKIP() << "no /dev/shm here";
    test::WriteBytes(file, "the user's");
    fs::create_symlink(file, "Motor.eww");
    EXPECT_EQ(PreviewCodeWithin("Motor"), 0);
    EXPECT_EQ(GenerateCodeWithin("Motor"), 0);
    EXPECT_EQ(test::ReadBytes(file), "wMotor.ewp\r\n");
    fs::remove(file);
}

}  // namespace
}  // namespace varnholm
