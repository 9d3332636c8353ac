// While Varnholm has a file open, others may read it but not write it; and
// it will not write a file that someone else holds.
#include <gtest/gtest.h>

#include "line_files.h"
#include "project_generation.h"
#include "scratch_directory.h"

namespace varnholm {
namespace {

class SharingTest : public test::InScratchDirectory {};

// The modes that make a file only where none is do not ask who holds the
// file that stands there: it is there, and is kept.
void ExpectStandingThere(LineWriter& writer)
{
    for (const files::OutputMode mode : {files::OutputMode::kCreateNew, files::OutputMode::kLookForNew}) {
        try {
            writer.Open("held.txt", mode);
            ADD_FAILURE() << "a file of that name was opened or made";
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.ErrorCode(), os::win_error::kFileExists);
        }
    }
}

template <typename Operation>
void ExpectSharingViolation(const char* what, Operation operation)
{
    try {
        operation();
        ADD_FAILURE() << what << " went through";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.ErrorCode(), 32) << what;
        EXPECT_EQ(e.Message(), "I/O error 32") << what;
    }
}

TEST_F(SharingTest, AnOpenReaderLetsOthersReadButNotWrite)
{
    test::WriteBytes("held.txt", "held\r\n");
    LineReader holder;
    holder.Open("held.txt");

    LineReader secondReader;
    secondReader.Open("held.txt");
    EXPECT_EQ(secondReader.ReadLine(), "held");
    secondReader.Close();

    LineWriter writer;
    ExpectSharingViolation("open as an output", [&] { writer.Open("held.txt", files::OutputMode::kOpenOrCreate); });
#ifdef _WIN32
    // A preview opens for reading only; on Windows a reader's share mode
    // refuses writers alone, which only an open for writing would meet.
    writer.Open("held.txt", files::OutputMode::kLookOnly);
    EXPECT_TRUE(writer.IsOpen());
    writer.Close();
#else
    // Here the preview tests for the reader's lock.
    ExpectSharingViolation("look at as an output", [&] { writer.Open("held.txt", files::OutputMode::kLookOnly); });
#endif
    ExpectStandingThere(writer);
    EXPECT_EQ(test::ReadBytes("held.txt"), "held\r\n");
    holder.Close();
}

TEST_F(SharingTest, AnOpenWriterLetsNobodyElseOpenTheFile)
{
    test::WriteBytes("held.txt", "held\r\n");
    LineWriter holder;
    holder.Open("held.txt");

    LineReader reader;
    LineWriter writer;
    ExpectSharingViolation("read", [&] { reader.Open("held.txt"); });
    for (const files::OutputMode mode : {files::OutputMode::kOpenOrCreate, files::OutputMode::kLookOnly}) {
        ExpectSharingViolation("open as an output", [&] { writer.Open("held.txt", mode); });
    }
    ExpectStandingThere(writer);
    holder.Close();
    EXPECT_EQ(test::ReadBytes("held.txt"), "held\r\n");
}

// Both outputs are opened before either is cut: a held project output stops
// the run before the workspace output is even made.
TEST_F(SharingTest, AHeldOutputStopsTheCommandBeforeAnyFileIsMade)
{
    test::WriteBytes("ProgA.eww", "a.ewp\r\n");
    test::WriteBytes("ProgA.ewp", "b.bin\r\n");
    test::WriteBytes("Motor.ewp", "somebody else's\r\n");
    LineWriter holder;
    holder.Open("Motor.ewp");
    const int handlesBefore = test::OpenHandleCount();
    try {
        GenerateProjectFiles("Motor");
        ADD_FAILURE() << "generated over a held file";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.ErrorCode(), 32);
        EXPECT_EQ(e.FileName(), "Motor.ewp");
    }
    EXPECT_EQ(test::OpenHandleCount(), handlesBefore);
    holder.Close();
    EXPECT_FALSE(test::ReadBytes("Motor.eww").has_value());
    EXPECT_EQ(test::ReadBytes("Motor.ewp"), "somebody else's\r\n");
}

}  // namespace
}  // namespace varnholm
