/*
 * Pins the text that goes with an I/O error code, and checks that the exception hands back the
 * code, the text and the file name it was built with.
 */
#include <gtest/gtest.h>

#include "in_out_error.h"

namespace varnholm {
namespace {

TEST(InOutErrorMessage, FollowsTheCodeTable)
{
    // Codes 2 to 5 have words of their own; the others here, zero, a negative and the largest
    // 32-bit value among them, appear in decimal after "I/O error".
    const struct {
        std::int32_t code;
        const char* message;
    } cases[] = {
        {2, "File not found"},      {3, "Invalid filename"},
        {4, "Too many open files"}, {5, "File access denied"},
        {32, "I/O error 32"},       {112, "I/O error 112"},
        {1, "I/O error 1"},         {0, "I/O error 0"},
        {-7, "I/O error -7"},       {2147483647, "I/O error 2147483647"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(InOutErrorMessage(c.code), c.message) << "code " << c.code;
    }
}

TEST(EInOutError, CarriesCodeMessageAndFileName)
{
    const EInOutError error(32, "Motor.eww");
    EXPECT_EQ(error.ErrorCode(), 32);
    EXPECT_EQ(error.Message(), "I/O error 32");
    EXPECT_STREQ(error.what(), "I/O error 32");
    EXPECT_EQ(error.FileName(), "Motor.eww");
}

}  // namespace
}  // namespace varnholm
