#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "line_files.h"
#include "os_fault_injection.h"
#include "scratch_directory.h"

namespace varnholm {
namespace {

class LineWriterTest : public test::InScratchDirectory {
protected:
    void TearDown() override { os::fault::Stop(); }
};

TEST_F(LineWriterTest, EveryLineEndsInCrLf)
{
    const std::string longLine(300, 'w');
    const struct {
        const char* what;
        std::vector<std::string> lines;
        std::string bytes;
    } cases[] = {
        {"nothing written", {}, ""},
        {"a line, then an empty line", {"a", ""}, "a\r\n\r\n"},
        {"lone LF and CR are kept as bytes", {"a\nb", "c\rd"}, "a\nb\r\nc\rd\r\n"},
        {"line longer than the buffer", {longLine, "z"}, longLine + "\r\nz\r\n"},
        {"line break split across buffer loads", {std::string(127, 's')}, std::string(127, 's') + "\r\n"},
        {"line break exactly fills the buffer", {std::string(126, 'f'), "g"}, std::string(126, 'f') + "\r\ng\r\n"},
        {"NUL and high bytes", {std::string("\0\xff\x80", 3)}, std::string("\0\xff\x80\r\n", 5)},
    };
    for (const auto& c : cases) {
        LineWriter::CreateEmpty("out.txt");
        LineWriter writer;
        writer.OpenForAppend("out.txt");
        for (const auto& line : c.lines) writer.WriteLine(line);
        writer.Close();
        EXPECT_EQ(test::ReadBytes("out.txt"), c.bytes) << c.what;
    }
}

// Short pieces are copied by hand in moves of 4, 8 and 16 bytes that may
// overlap: every length around those edges, in every place of the line.
TEST_F(LineWriterTest, PiecesOfEveryLengthAreCopiedWhole)
{
    const auto piece = [](char first, std::size_t size) {
        std::string bytes(size, '\0');
        for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(first + i % 23);
        return bytes;
    };
    LineWriter::CreateEmpty("out.txt");
    LineWriter writer;
    writer.OpenForAppend("out.txt");
    std::string expected;
    for (std::size_t size = 0; size <= 70; ++size) {
        for (const std::size_t other : {0, 1, 5}) {
            const std::string head = piece('a', size), inserted = piece('A', other), tail = piece('0', other + 2);
            writer.WriteLine(head, inserted, tail);
            writer.WriteLine(tail, head, inserted);
            writer.WriteLine(inserted, tail, head);
            expected +=
                head + inserted + tail + "\r\n" + tail + head + inserted + "\r\n" + inserted + tail + head + "\r\n";
        }
    }
    writer.Close();
    EXPECT_EQ(test::ReadBytes("out.txt"), expected);
}

TEST_F(LineWriterTest, CreateEmptyCreatesOrCutsAndAppendKeepsWhatIsThere)
{
    LineWriter::CreateEmpty("new.txt");
    EXPECT_EQ(test::ReadBytes("new.txt"), "");

    test::WriteBytes("old.txt", "old content that must go");
    LineWriter::CreateEmpty("old.txt");
    EXPECT_EQ(test::ReadBytes("old.txt"), "");

    test::WriteBytes("keep.txt", "kept\r\n");
    LineWriter writer;
    writer.OpenForAppend("keep.txt");
    writer.WriteLine("added");
    writer.Close();
    EXPECT_EQ(test::ReadBytes("keep.txt"), "kept\r\nadded\r\n");
}

// A file that must be new is made only where no entry of its name is,
// whatever stands there, and what stands there is left as it was.
TEST_F(LineWriterTest, CreateNewMakesAFileOnlyWhereNoneIs)
{
    LineWriter::CreateNew("new.txt");
    EXPECT_EQ(test::ReadBytes("new.txt"), "");
    test::WriteBytes("kept.txt", "kept");
    std::vector<std::string> taken = {"kept.txt", "new.txt"};
#ifndef _WIN32
    std::filesystem::create_symlink("nowhere", "dangling.txt");  // O_CREAT alone would follow it
    taken.push_back("dangling.txt");
#endif
    for (const std::string& name : taken) {
        try {
            LineWriter::CreateNew(name);
            ADD_FAILURE() << name << " was made again";
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.ErrorCode(), 80) << name;
        }
    }
    EXPECT_EQ(test::ReadBytes("kept.txt"), "kept");
    EXPECT_FALSE(std::filesystem::exists("nowhere"));
}

TEST_F(LineWriterTest, FailuresCarryTheirCodes)
{
    try {
        LineWriter::CreateEmpty("nodir/out.txt");
        ADD_FAILURE() << "created in a missing directory";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.ErrorCode(), 3);
        EXPECT_EQ(e.Message(), "Invalid filename");
    }
    LineWriter writer;
    try {
        writer.OpenForAppend("missing.txt");
        ADD_FAILURE() << "appended to a missing file";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.ErrorCode(), 2);
        EXPECT_EQ(e.FileName(), "missing.txt");
    }
    EXPECT_FALSE(test::ReadBytes("missing.txt").has_value()) << "append must not create the file";
}

TEST_F(LineWriterTest, CloseReleasesTheHandleWhenTheLastWriteFails)
{
    LineWriter::CreateEmpty("out.txt");
    const int handlesBefore = test::OpenHandleCount();
    {
        LineWriter writer;
        // Call 1 opens, call 2 is the write of the buffer at Close.
        os::fault::FailCall(2, 112);
        writer.OpenForAppend("out.txt");
        writer.WriteLine("short");
        try {
            writer.Close();
            ADD_FAILURE() << "Close hid the failed write";
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.ErrorCode(), 112);
            EXPECT_EQ(e.Message(), "I/O error 112");
        }
        EXPECT_EQ(os::fault::CallCount(), 3) << "the close must still have happened";
        EXPECT_EQ(test::OpenHandleCount(), handlesBefore);
    }
    EXPECT_EQ(os::fault::CallCount(), 3) << "nothing left for the destructor to do";
}

}  // namespace
}  // namespace varnholm
