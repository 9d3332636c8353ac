// A check of a file just made that fails: no file system does this to
// order, so this test program puts its own fcntl() in front of the C
// library's, which while armed refuses to change the flags of a descriptor
// open for writing: an output's, once it is made. The file the run made must
// not stay behind.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <filesystem>

#include "in_out_error.h"
#include "project_generation.h"
#include "scratch_directory.h"

namespace {

bool armed = false;

}  // namespace

extern "C" int fcntl(int fd, int command, ...)
{
    va_list arguments;
    va_start(arguments, command);
    void* const argument = va_arg(arguments, void*);
    va_end(arguments);
    const bool writing = (::syscall(SYS_fcntl, fd, F_GETFL) & O_ACCMODE) != O_RDONLY;
    if (armed && command == F_SETFL && writing) {
        errno = EIO;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_fcntl, fd, command, argument));
}

namespace varnholm {
namespace {

class FailedCheckTest : public test::InScratchDirectory {};

TEST_F(FailedCheckTest, AFileMadeWhoseCheckFailsIsTakenAwayAgain)
{
    test::WriteBytes("ProgA.eww", "w.ewp\r\n");
    test::WriteBytes("ProgA.ewp", "p.d79\r\n");
    armed = true;
    std::int32_t code = 0;
    try {
        GenerateProjectFiles("Motor");
    } catch (const EInOutError& e) {
        code = e.ErrorCode();
    }
    armed = false;
    EXPECT_EQ(code, 1117) << "an I/O error of the device";
    EXPECT_FALSE(std::filesystem::exists("Motor.eww"));
    EXPECT_FALSE(std::filesystem::exists("Motor.ewp"));
}

}  // namespace
}  // namespace varnholm
