/*
 * Checks two translations between Windows and POSIX conventions: errno values into Windows error
 * codes, and backslashed names into slashed ones. The first runs a table against a real scratch
 * directory, because what ENOENT becomes depends on what exists on disk.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "os_errno_posix.h"
#include "os_file.h"
#include "scratch_directory.h"

namespace varnholm::os::posix {
namespace {

TEST(WindowsErrorFromErrno, MapsEachErrnoToItsWindowsCode)
{
    const test::ScratchDirectory scratch;
    // Lets sub/Motor.eww expect 2, while nodir, which is never made, expects 3.
    std::filesystem::create_directory("sub");
    test::WriteBytes("plain", "x");
    // ENOENT is the one errno here with two expected codes, so its rows vary the name.
    const struct {
        int err;
        const char* name;
        std::int32_t code;
    } cases[] = {
        {ENOENT, "Motor.eww", 2},  // the directory exists: the file is missing
        {ENOENT, "sub/Motor.eww", 2},
        {ENOENT, "/Motor.eww", 2},
        {ENOENT, "nodir/Motor.eww", 3},  // the directory itself is missing
        {ENOENT, "plain/Motor.eww", 3},  // a file where the directory should be
        {ENOENT, "", 3},
        {ENOTDIR, "plain/x", 3},
        {EMFILE, "x", 4},
        {ENFILE, "x", 4},
        {EACCES, "x", 5},
        {EPERM, "x", 5},
        {EROFS, "x", 5},
        {EISDIR, "x", 5},
        {EBADF, "x", 6},
        {ENOMEM, "x", 8},
        {EAGAIN, "x", 32},
        {ETXTBSY, "x", 32},
        {EINVAL, "x", 87},
        {ENOSPC, "x", 112},
        {EBUSY, "x", 170},
        {ENAMETOOLONG, "x", 206},
        {EFBIG, "x", 223},
        {EIO, "x", 1117},
        {EDQUOT, "x", 1295},
        {ELOOP, "x", 1921},
        {ENXIO, "x", 55},
        {EPROTO, "x", 31},  // the documented fallback
    };
    for (const auto& c : cases) {
        // EXPECT lets later rows run after a mismatch; the message identifies the row, since all
        // share this line.
        EXPECT_EQ(WindowsErrorFromErrno(c.err, c.name), c.code) << "errno " << c.err << " for '" << c.name << "'";
    }
}

TEST(NativeName, TurnsBackslashesIntoSlashes)
{
    // Both separators must change, not just the first.
    EXPECT_EQ(os::NativeName("sub\\deeper\\Motor.eww"), "sub/deeper/Motor.eww");
    EXPECT_EQ(os::NativeName("plain.eww"), "plain.eww");
}

}  // namespace
}  // namespace varnholm::os::posix
