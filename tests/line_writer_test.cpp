#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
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
        LineWriter writer;
        writer.Open("out.txt");
        writer.Cut();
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
    LineWriter writer;
    writer.Open("out.txt");
    writer.Cut();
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

// An output is opened once and never cut by opening it; what each mode does
// with what stands under the name, and what it leaves there.
TEST_F(LineWriterTest, EachModeOpensWhatStandsThereOrMakesAFile)
{
    using files::OutputMode;
    enum class Stands { kNothing, kFile, kDirectory, kDanglingLink };
    constexpr std::int32_t kRefusedAsLink = -1;  // EDanglingLink, no code
    const struct {
        OutputMode mode;
        Stands stands;
        std::int32_t code;  // 0: opened
        bool open, created;
        std::optional<std::string> left;  // the bytes under the name afterwards
    } cases[] = {
        {OutputMode::kOpenOrCreate, Stands::kNothing, 0, true, true, ""},
        {OutputMode::kOpenOrCreate, Stands::kFile, 0, true, false, "kept"},
        {OutputMode::kOpenOrCreate, Stands::kDirectory, 5, false, false, "(directory)"},
        {OutputMode::kCreateNew, Stands::kNothing, 0, true, true, ""},
        {OutputMode::kCreateNew, Stands::kFile, 80, false, false, "kept"},
        // Whatever stands there is there: nothing more is asked of it.
        {OutputMode::kCreateNew, Stands::kDirectory, 80, false, false, "(directory)"},
        {OutputMode::kLookOnly, Stands::kNothing, 0, false, false, std::nullopt},
        {OutputMode::kLookOnly, Stands::kFile, 0, true, false, "kept"},
        {OutputMode::kLookOnly, Stands::kDirectory, 5, false, false, "(directory)"},
        {OutputMode::kLookForNew, Stands::kNothing, 0, false, false, std::nullopt},
        {OutputMode::kLookForNew, Stands::kFile, 80, false, false, "kept"},
        {OutputMode::kLookForNew, Stands::kDirectory, 80, false, false, "(directory)"},
#ifndef _WIN32
        // Symbolic links need privileges on Windows.
        {OutputMode::kOpenOrCreate, Stands::kDanglingLink, kRefusedAsLink, false, false, std::nullopt},
        {OutputMode::kCreateNew, Stands::kDanglingLink, kRefusedAsLink, false, false, std::nullopt},
        {OutputMode::kLookOnly, Stands::kDanglingLink, kRefusedAsLink, false, false, std::nullopt},
        {OutputMode::kLookForNew, Stands::kDanglingLink, kRefusedAsLink, false, false, std::nullopt},
#endif
    };
    for (const auto& c : cases) {
        const std::string where = "mode " + std::to_string(static_cast<int>(c.mode)) + ", standing " +
                                  std::to_string(static_cast<int>(c.stands));
        std::filesystem::remove_all("out.txt");
        std::filesystem::remove("nowhere.txt");
        if (c.stands == Stands::kFile) test::WriteBytes("out.txt", "kept");
        if (c.stands == Stands::kDirectory) std::filesystem::create_directory("out.txt");
        if (c.stands == Stands::kDanglingLink) std::filesystem::create_symlink("nowhere.txt", "out.txt");
        LineWriter writer;
        std::int32_t code = 0;
        try {
            writer.Open("out.txt", c.mode);
        } catch (const EInOutError& e) {
            code = e.ErrorCode();
        } catch (const EDanglingLink&) {
            code = kRefusedAsLink;
        }
        EXPECT_EQ(code, c.code) << where;
        EXPECT_EQ(writer.IsOpen(), c.open) << where;
        EXPECT_EQ(writer.Created(), c.created) << where;
        writer.Close();
        const std::optional<std::string> left =
            std::filesystem::is_directory("out.txt") ? "(directory)" : test::ReadBytes("out.txt");
        EXPECT_EQ(left, c.left) << where;
        EXPECT_FALSE(std::filesystem::exists("nowhere.txt")) << where << ": written through a link to nothing";
    }
}

// Cut empties the file through the handle Open gave, and the lines go in
// behind it through that same handle.
TEST_F(LineWriterTest, CutEmptiesTheOpenedFile)
{
    test::WriteBytes("old.txt", "old content that must go");
    LineWriter writer;
    writer.Open("old.txt");
    EXPECT_EQ(test::ReadBytes("old.txt"), "old content that must go") << "opening cut the file";
    writer.Cut();
    EXPECT_EQ(test::ReadBytes("old.txt"), "");
    writer.WriteLine("new");
    writer.Close();
    EXPECT_EQ(test::ReadBytes("old.txt"), "new\r\n");
}

// A file that the writer made and never cut goes again; a file it found
// there, or one that has taken the name meanwhile, stays as it is.
TEST_F(LineWriterTest, RemoveIfUnwrittenTakesAwayOnlyTheFileItMade){{LineWriter made;
made.Open("made.txt");
made.RemoveIfUnwritten();
EXPECT_FALSE(made.IsOpen());
EXPECT_FALSE(std::filesystem::exists("made.txt"));
}  // namespace
{
    test::WriteBytes("found.txt", "the user's");
    LineWriter found;
    found.Open("found.txt");
    found.RemoveIfUnwritten();
    EXPECT_EQ(test::ReadBytes("found.txt"), "the user's");
}
{
    LineWriter started;
    started.Open("started.txt");
    started.Cut();
    started.WriteLine("begun");
    started.RemoveIfUnwritten();
    started.Close();
    EXPECT_EQ(test::ReadBytes("started.txt"), "begun\r\n") << "a file being written is no longer unwritten";
}
#ifndef _WIN32
// Windows removes by the handle itself and cannot be led elsewhere; on
// POSIX the name is checked to lead to the very file first.
{
    LineWriter replaced;
    replaced.Open("replaced.txt");
    std::filesystem::remove("replaced.txt");
    test::WriteBytes("replaced.txt", "another program's");
    replaced.RemoveIfUnwritten();
    EXPECT_EQ(test::ReadBytes("replaced.txt"), "another program's");
}
#endif
}  // namespace varnholm

TEST_F(LineWriterTest, FailuresCarryTheirCodes)
{
    for (const files::OutputMode mode :
         {files::OutputMode::kOpenOrCreate, files::OutputMode::kCreateNew, files::OutputMode::kLookOnly}) {
        LineWriter writer;
        try {
            writer.Open("nodir/out.txt", mode);
            ADD_FAILURE() << "opened in a missing directory";
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.ErrorCode(), 3);
            EXPECT_EQ(e.Message(), "Invalid filename");
            EXPECT_EQ(e.FileName(), "nodir/out.txt");
        }
    }
}

TEST_F(LineWriterTest, CloseReleasesTheHandleWhenTheLastWriteFails)
{
    test::WriteBytes("out.txt", "");
    const int handlesBefore = test::OpenHandleCount();
    {
        LineWriter writer;
        // Call 1 opens, call 2 cuts, call 3 is the write of the buffer at Close.
        os::fault::FailCall(3, 112);
        writer.Open("out.txt");
        writer.Cut();
        writer.WriteLine("short");
        try {
            writer.Close();
            ADD_FAILURE() << "Close hid the failed write";
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.ErrorCode(), 112);
            EXPECT_EQ(e.Message(), "I/O error 112");
        }
        EXPECT_EQ(os::fault::CallCount(), 4) << "the close must still have happened";
        EXPECT_EQ(test::OpenHandleCount(), handlesBefore);
    }
    EXPECT_EQ(os::fault::CallCount(), 4) << "nothing left for the destructor to do";
}

}  // namespace
}  // namespace varnholm
