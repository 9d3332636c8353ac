// What no file system does to order: a write that reports success and takes
// nothing, one that takes part of what it is given, a call interrupted by a
// signal. This test program puts its own write() and read() in front of the C
// library's. Armed, its write takes nothing, and after a hundred tries it
// fails, so that a loop that keeps trying ends and shows how often it tried;
// with a script, each call does what the script's next step says.
#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <string>

#include "file_rules.h"
#include "os_file.h"
#include "scratch_directory.h"

namespace {

bool armed = false;
int zeroWrites = 0;
constexpr int kGiveUpAfter = 100;

// A step of a script: take at most this many bytes, or fail with -errno.
std::deque<long> writeScript;
std::deque<long> readScript;

// The next step of a script, done with the system call itself.
ssize_t Scripted(std::deque<long>& script, long call, int fd, const void* data, size_t size)
{
    const long step = script.front();
    script.pop_front();
    if (step < 0) {
        errno = static_cast<int>(-step);
        return -1;
    }
    return ::syscall(call, fd, data, std::min<size_t>(size, static_cast<size_t>(step)));
}

}  // namespace

extern "C" ssize_t read(int fd, void* data, size_t size)
{
    if (!readScript.empty()) return Scripted(readScript, SYS_read, fd, data, size);
    return ::syscall(SYS_read, fd, data, size);
}

extern "C" ssize_t write(int fd, const void* data, size_t size)
{
    if (!writeScript.empty()) return Scripted(writeScript, SYS_write, fd, data, size);
    if (!armed) return ::syscall(SYS_write, fd, data, size);
    if (++zeroWrites > kGiveUpAfter) {
        errno = EIO;
        return -1;
    }
    return 0;
}

namespace varnholm {
namespace {

class WriteZeroTest : public test::InScratchDirectory {};

TEST_F(WriteZeroTest, AWriteThatTakesNothingIsADiskFullErrorAtOnce)
{
    test::WriteBytes("out", "");
    os::UniqueFile file;
    bool created = false;
    ASSERT_EQ(files::OpenOutput("out", files::OutputMode::kOpenOrCreate, *file.Receive(), created), 0);
    zeroWrites = 0;
    armed = true;
    const std::int32_t code = os::Write(file.Get(), "abc", 3);
    armed = false;
    EXPECT_EQ(code, os::win_error::kDiskFull);
    EXPECT_EQ(zeroWrites, 1) << "tried again after a write that took nothing";
}

// Whatever the system answers on the way, a write either puts every byte
// down or fails with the system's word for why.
TEST_F(WriteZeroTest, AWriteTakenInPartsOrInterruptedPutsDownEveryByte)
{
    const struct {
        const char* what;
        std::deque<long> script;
        std::int32_t code;
        std::string written;
    } cases[] = {
        {"all at once", {100}, 0, "abcdef"},
        {"in parts", {1, 2, 100}, 0, "abcdef"},
        {"a byte at a time", {1, 1, 1, 1, 1, 1}, 0, "abcdef"},
        {"interrupted first", {-EINTR, 100}, 0, "abcdef"},
        {"interrupted between parts", {2, -EINTR, -EINTR, 100}, 0, "abcdef"},
        {"a part, then nothing", {3, 0}, os::win_error::kDiskFull, "abc"},
        {"a part, then no room", {4, -ENOSPC}, os::win_error::kDiskFull, "abcd"},
        {"no room at once", {-ENOSPC}, os::win_error::kDiskFull, ""},
    };
    for (const auto& c : cases) {
        test::WriteBytes("out", "");
        os::UniqueFile file;
        bool created = false;
        ASSERT_EQ(files::OpenOutput("out", files::OutputMode::kOpenOrCreate, *file.Receive(), created), 0);
        writeScript = c.script;
        const std::int32_t code = os::Write(file.Get(), "abcdef", 6);
        writeScript.clear();
        EXPECT_EQ(code, c.code) << c.what;
        ASSERT_EQ(file.Close(), 0);
        EXPECT_EQ(test::ReadBytes("out"), c.written) << c.what;
    }
}

TEST_F(WriteZeroTest, AnInterruptedReadIsMadeAgain)
{
    test::WriteBytes("in", "abcdef");
    for (const std::deque<long>& script : {std::deque<long>{-EINTR}, std::deque<long>{-EINTR, -EINTR}}) {
        os::UniqueFile file;
        ASSERT_EQ(files::OpenForReading("in", *file.Receive()), 0);
        char buffer[16];
        readScript = script;
        const os::ReadResult read = files::Read(file.Get(), buffer, sizeof buffer);
        readScript.clear();
        EXPECT_EQ(read.code, 0);
        EXPECT_EQ(std::string(buffer, read.got), "abcdef") << script.size() << " interruptions";
    }
    os::UniqueFile file;
    ASSERT_EQ(files::OpenForReading("in", *file.Receive()), 0);
    char buffer[16];
    readScript = {-EIO};
    EXPECT_NE(files::Read(file.Get(), buffer, sizeof buffer).code, 0) << "a failed read is no read";
    readScript.clear();
}

}  // namespace
}  // namespace varnholm
