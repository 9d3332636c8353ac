#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "line_files.h"
#include "scratch_directory.h"

namespace varnholm {
namespace {

using Lines = std::vector<std::string>;

const std::string kCr = "\r";
const std::string kCrLf = "\r\n";
// Joined to its neighbours with + because a hex escape takes in every hex digit that follows:
// "\x1Aa" would be read as one escape, not as Ctrl-Z and then an a.
const std::string kCtrlZ = "\x1A";

std::string Repeat(char c, std::size_t n) { return std::string(n, c); }

// Every byte value but the two that end a line or the file.
std::string AllOrdinaryBytes()
{
    std::string bytes;
    // The counter is an int, since an 8-bit char could never reach 256 and the loop would not end.
    // The result has 254 bytes, NUL and LF among them.
    for (int b = 0; b < 256; ++b) {
        if (b != '\r' && b != 26) bytes += static_cast<char>(b);
    }
    return bytes;
}

Lines ReadAll(const std::string& name)
{
    LineReader reader;
    reader.Open(name);
    Lines lines;
    while (!reader.AtEnd()) lines.push_back(reader.ReadLine());
    EXPECT_TRUE(reader.AtEnd()) << "the end must stay the end";
    reader.Close();
    return lines;
}

class LineReaderTest : public test::InScratchDirectory {};

TEST_F(LineReaderTest, FollowsTheLineRules)
{
    // The rows about loads start their line at byte 0. With 127 x the CR is byte 127, the last of
    // the first load, and the LF is byte 128, the first of the second; with 126 x both still fit
    // in the first.
    const struct {
        const char* what;
        std::string bytes;
        Lines lines;
    } cases[] = {
        {"CR LF ends lines", "a\r\nb\r\n", {"a", "b"}},
        {"a lone CR ends a line", "a\rb", {"a", "b"}},
        {"a lone LF is data", "a\nb\r\n", {"a\nb"}},
        {"LF-only file is one line", "x\ny\nz\n", {"x\ny\nz\n"}},
        {"no final line break", "abc", {"abc"}},
        {"empty file", "", {}},
        {"only CR LF", "\r\n", {""}},
        {"only CR", "\r", {""}},
        {"LF CR is data then a break", "\n\r", {"\n"}},
        {"CR CR LF", "\r\r\n", {"", ""}},
        {"empty line inside", "a\r\n\r\nb", {"a", "", "b"}},
        {"Ctrl-Z ends the file", "one\r\ntwo" + kCtrlZ + "three\r\n", {"one", "two"}},
        {"Ctrl-Z first", kCtrlZ + "a\r\n", {}},
        {"Ctrl-Z after a line break", "a\r\n" + kCtrlZ, {"a"}},
        {"bytes pass untouched", AllOrdinaryBytes() + kCrLf, {AllOrdinaryBytes()}},
        {"1000-byte line", Repeat('k', 1000) + kCrLf + "z", {Repeat('k', 1000), "z"}},
        {"100000-byte line", Repeat('m', 100000), {Repeat('m', 100000)}},
        // Lines of megabytes, around a short one.
        {"3 MB line, then more lines",
         Repeat('q', 3 << 20) + "\r\nz\r\n" + Repeat('r', 2 << 20),
         {Repeat('q', 3 << 20), "z", Repeat('r', 2 << 20)}},
        // Where one 128-byte buffer load ends and the next begins.
        {"CR last in a load, LF first in the next", Repeat('x', 127) + kCrLf + "y", {Repeat('x', 127), "y"}},
        {"CR last in a load, no LF after", Repeat('x', 127) + kCr + "y", {Repeat('x', 127), "y"}},
        {"CR last byte of the file at a load's end", Repeat('x', 127) + kCr, {Repeat('x', 127)}},
        {"line exactly one load long", Repeat('x', 128) + kCrLf + "y", {Repeat('x', 128), "y"}},
        {"line break exactly fills a load", Repeat('x', 126) + kCrLf + "y", {Repeat('x', 126), "y"}},
        {"Ctrl-Z first in a load", Repeat('x', 128) + kCtrlZ + "zz\r\n", {Repeat('x', 128)}},
        {"Ctrl-Z last in a load", Repeat('x', 127) + kCtrlZ + "zz", {Repeat('x', 127)}},
        {"file of exactly two loads", Repeat('x', 254) + kCrLf, {Repeat('x', 254)}},
    };
    for (const auto& c : cases) {
        test::WriteBytes("in.txt", c.bytes);
        EXPECT_EQ(ReadAll("in.txt"), c.lines) << c.what;
    }
}

TEST_F(LineReaderTest, OpenFailuresCarryCodeMessageAndName)
{
    // Only adir is made. A missing file in a directory that exists gives 2, a missing directory
    // gives 3, and the backslash row gives 3 only if the backslash counts as a separator.
    std::filesystem::create_directory("adir");
    const struct {
        const char* name;
        std::int32_t code;
        const char* message;
    } cases[] = {
        {"missing.txt", 2, "File not found"},
        {"nodir/missing.txt", 3, "Invalid filename"},
        {"nodir\\missing.txt", 3, "Invalid filename"},
        {"adir", 5, "File access denied"},
    };
    for (const auto& c : cases) {
        const int handlesBefore = test::OpenHandleCount();
        LineReader reader;
        try {
            reader.Open(c.name);
            ADD_FAILURE() << c.name << " opened";
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.ErrorCode(), c.code) << c.name;
            EXPECT_EQ(e.Message(), c.message) << c.name;
            EXPECT_EQ(e.FileName(), c.name);
        }
        // The reader is still alive here, so a handle taken during the failed Open must have been
        // given back by Open itself, not by the destructor.
        EXPECT_EQ(test::OpenHandleCount(), handlesBefore) << c.name;
    }
}

// Lines are read whole where they fit in the reader's window, and in pieces
// where they do not. Either way they are the same lines, also where a line,
// its CR LF or a Ctrl-Z falls on the edge of a 128-byte load or of the window.
TEST_F(LineReaderTest, LinesAcrossTheEdgesOfLoadsAndOfTheWindow)
{
    struct Input {
        std::string bytes;
        Lines lines;
    };
    std::vector<Input> inputs;
    const std::size_t window = kLineWindowSize;
    // `lead`: where in a load the long line starts.
    for (const std::size_t lead : std::initializer_list<std::size_t>{0, 1, 60}) {
        const std::string first(lead, 'f');
        const Lines before = lead ? Lines{first} : Lines{};
        const std::string start = lead ? first + kCrLf : "";
        const std::size_t offset = start.size();
        for (const std::size_t edge : std::initializer_list<std::size_t>{126, 127, 128, 129, 256, window - 128,
                                                                         window - 1, window, 2 * window}) {
            const std::size_t at = edge > offset ? edge - offset : edge;  // the line's end falls on the edge
            const std::string a(at, 'a');
            auto with = [&](Lines after) {
                Lines all = before;
                all.insert(all.end(), after.begin(), after.end());
                return all;
            };
            inputs.push_back({start + a + "\r\nb\r\n", with({a, "b"})});
            inputs.push_back({start + a + "\rb", with({a, "b"})});
            inputs.push_back({start + a + "\x1a" + "after\r\n", with({a})});
            inputs.push_back({start + a + "\r\x1a", with({a})});
            inputs.push_back({start + a + "\n\r\n", with({a + "\n"})});
        }
    }
    Input mixed;
    for (int i = 0; i < 400; ++i) {
        const std::string line(static_cast<std::size_t>(i * 677 % 5000), static_cast<char>('a' + i % 26));
        mixed.bytes += line + (i % 5 ? "\r\n" : "\r");
        mixed.lines.push_back(line);
    }
    inputs.push_back(mixed);
    for (const Input& input : inputs) {
        test::WriteBytes("in.txt", input.bytes);
        EXPECT_EQ(ReadAll("in.txt"), input.lines) << input.bytes.size() << " bytes";
    }
}

}  // namespace
}  // namespace varnholm
