// A write that reports success and takes nothing. No file system does this
// to order, so this test program puts its own write() in front of the C
// library's: while armed it takes nothing, and after a hundred tries it fails,
// so that a loop that keeps trying ends and shows how often it tried.
#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#include "os_file.h"
#include "scratch_directory.h"

namespace {

bool armed = false;
int zeroWrites = 0;
constexpr int kGiveUpAfter = 100;

}  // namespace

extern "C" ssize_t write(int fd, const void* data, size_t size)
{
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
    ASSERT_EQ(os::OpenOutput("out", os::OutputMode::kOpenOrCreate, *file.Receive(), created), 0);
    zeroWrites = 0;
    armed = true;
    const std::int32_t code = os::Write(file.Get(), "abc", 3);
    armed = false;
    EXPECT_EQ(code, os::win_error::kDiskFull);
    EXPECT_EQ(zeroWrites, 1) << "tried again after a write that took nothing";
}

}  // namespace
}  // namespace varnholm
