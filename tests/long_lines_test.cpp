// Lines longer than the reader's window are copied in pieces, each byte
// written once nothing later can change it; the result must be what the
// whole line, held at once, would give.
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "line_files.h"
#include "long_line_copy.h"
#include "marker_search.h"
#include "project_generation.h"
#include "project_rules.h"
#include "scratch_directory.h"
#include "whole_line_result.h"

namespace varnholm {
namespace {

const std::string kName = "Motor";

std::string WholeLineResult(const std::string& line, std::span<const std::string_view> markers)
{
    return test::WholeLineResult(line, markers, kName);
}

class LongLinesTest : public test::InScratchDirectory {};

// The copy alone, fed the same line cut into pieces in every way that can
// split a marker: at every single place, and into pieces of every small size.
TEST_F(LongLinesTest, EveryWayOfCuttingALineIntoPiecesGivesTheWholeLineResult)
{
    constexpr std::string_view kUnlike[] = {"ab", ".x"};  // no first byte in common
    constexpr std::string_view kOtherSizes[] = {".abcde", ".ab"};
    const struct {
        std::string line;
        std::span<const std::string_view> markers;
    } cases[] = {
        {"plain text, no marker at all", kProjectMarkers},
        {"x.d79 first marker early", kProjectMarkers},
        {"x.sim low early, top late .d79 y", kProjectMarkers},
        {"x.sim low early, top never .bin", kProjectMarkers},
        {"x.bin lower, then .a79 higher, then .sim", kProjectMarkers},
        {".d79", kProjectMarkers},
        {"ends inside a marker .d7", kProjectMarkers},
        {"near misses .d7 .d7. .d79", kProjectMarkers},
        {"..d79", kProjectMarkers},
        {".sim.d79", kProjectMarkers},
        {"q.x then ab", kUnlike},
        {"a.ab..abcde", kOtherSizes},
        {"x.abcd.ab", kOtherSizes},
        {"x.a.abcdf", kOtherSizes},
    };
    for (const auto& c : cases) {
        const std::string expected = WholeLineResult(c.line, c.markers) + "\r\n";
        const MarkerSearch search(c.markers);
        std::vector<std::vector<std::string>> splits;
        for (std::size_t at = 0; at <= c.line.size(); ++at) splits.push_back({c.line.substr(0, at), c.line.substr(at)});
        for (std::size_t size = 1; size <= 9; ++size) {
            std::vector<std::string> pieces;
            for (std::size_t at = 0; at < c.line.size(); at += size) pieces.push_back(c.line.substr(at, size));
            splits.push_back(pieces);
        }
        // A stretch that waits is read again from the template the pieces
        // came from; a line break in front puts the line at an offset.
        test::WriteBytes("ProgA.ewp", "x\r" + c.line);
        LineReader source;
        source.Open("ProgA.ewp");
        for (const std::vector<std::string>& pieces : splits) {
            LineWriter writer;
            writer.Open("out");
            writer.Cut();
            WriterSink sink(writer, kName);
            LongLineCopy copy(search, kName, sink, source);
            std::uint64_t offset = 2;
            for (const std::string& piece : pieces) {
                copy.Add(piece, offset);
                offset += piece.size();
            }
            copy.End();
            writer.Close();
            EXPECT_EQ(test::ReadBytes("out"), expected) << c.line << " in pieces of " << pieces.front().size();
        }
    }
}

// Through the reader: 128-byte loads, and a 4 KiB window that a line longer
// than it leaves in pieces. The first line of a template starts at 0, so its
// pieces end at 4096, 8192, ... and its loads at every 128 bytes.
TEST_F(LongLinesTest, LinesAroundTheEdgesOfLoadsAndWindowGiveTheWholeLineResult)
{
    // A line of `size` bytes of filler with the given texts put at the given places.
    const auto line = [](std::size_t size, std::vector<std::pair<std::size_t, std::string>> texts) {
        std::string text(size, 'f');
        for (const auto& [at, bytes] : texts) text.replace(at, bytes.size(), bytes);
        return text;
    };
    const std::string next = "\r\nnext.d79\r\n";
    const struct {
        const char* what;
        std::string templateText;
    } cases[] = {
        {"no marker", line(9000, {}) + next},
        {"the first marker split over the window's edge", line(9000, {{4094, ".d79"}}) + next},
        {"the first marker split over a load's edge", line(9000, {{126, ".d79"}}) + next},
        {"the name inserted right at the window's edge", line(9000, {{4096, ".d79"}}) + next},
        {"the name inserted right at a load's edge", line(9000, {{5120, ".d79"}}) + next},
        {"a lower marker early, the first late", line(13000, {{10, ".sim"}, {9000, ".d79"}}) + next},
        {"a lower marker early, the first never", line(13000, {{10, ".sim"}}) + next},
        {"a lower marker early, the first split over the window's edge",
         line(13000, {{10, ".sim"}, {8190, ".d79"}}) + next},
        {"a lower marker split over the window's edge, the first later",
         line(13000, {{4094, ".sim"}, {9000, ".d79"}}) + next},
        {"a lower marker right at the window's edge, none higher", line(9000, {{4096, ".bin"}}) + next},
        {"markers climbing the list over several windows",
         line(17000, {{100, ".bin"}, {5000, ".sim"}, {9000, ".a79"}, {13000, ".d79"}}) + next},
        {"the start of a marker at the window's edge that does not go on", line(9000, {{4093, ".d7x.d79"}}) + next},
        {"a Ctrl-Z in the stretch that waits", line(9000, {{10, ".sim"}, {6000, "\x1A"}, {7000, ".d79"}}) + next},
        {"a CR in the stretch that waits", line(9000, {{10, ".sim"}, {6000, "\r"}, {7000, ".d79"}}) + next},
        {"a CR right after a piece", line(9000, {{4096, "\r"}, {5000, ".d79"}}) + next},
        {"the CR the window's last byte, its LF in the next load", line(4095, {{4000, ".d79"}}) + next},
        {"the CR the window's last byte, no marker", line(4095, {}) + next},
        {"LF only: one line", line(9000, {{1000, "\n"}, {2000, ".sim\n"}, {7000, ".d79\n"}})},
        {"the file ends in the stretch that waits", line(9000, {{10, ".a79"}})},
    };
    for (const auto& c : cases) {
        test::WriteBytes("ProgA.ewp", c.templateText);
        CloneTemplate("ProgA.ewp", "Motor.ewp", kName, kProjectMarkers);
        std::string expected;
        const std::string text = c.templateText.substr(0, c.templateText.find('\x1A'));
        for (std::size_t start = 0; start < text.size();) {
            const std::size_t cr = std::min(text.find('\r', start), text.size());
            expected += WholeLineResult(text.substr(start, cr - start), kProjectMarkers) + "\r\n";
            start = cr + 1 + (cr + 1 < text.size() && text[cr + 1] == '\n');
        }
        EXPECT_EQ(test::ReadBytes("Motor.ewp"), expected) << c.what;
    }
}

}  // namespace
}  // namespace varnholm
