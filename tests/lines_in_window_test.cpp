// Lines that lie whole in the reader's window are copied together, a load at
// a time: whatever falls on a load's edge (a line's end, the LF after its CR,
// a marker, a place that only looks like one) must give what the plain model
// of the rules gives, line by line, in a run and in a preview alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz/reference_lines.h"
#include "in_out_error.h"
#include "line_files.h"
#include "marker_search.h"
#include "os_fault_injection.h"
#include "project_generation.h"
#include "project_preview.h"
#include "project_rules.h"
#include "scratch_directory.h"
#include "whole_line_result.h"

namespace varnholm {
namespace {

const std::string kName = "Motor";

std::string Expected(const std::string& bytes, std::span<const std::string_view> markers,
                     const std::string& name = kName)
{
    std::string out;
    for (const std::string& line : fuzz::ReferenceLines(bytes))
        out += test::WholeLineResult(line, markers, name) + "\r\n";
    return out;
}

// The lines a preview says get the name: number and text.
std::vector<std::pair<std::uint64_t, std::string>> ExpectedInsertions(const std::string& bytes,
                                                                      std::span<const std::string_view> markers,
                                                                      const std::string& name = kName)
{
    std::vector<std::pair<std::uint64_t, std::string>> told;
    std::uint64_t number = 0;
    for (const std::string& line : fuzz::ReferenceLines(bytes)) {
        ++number;
        const std::string result = test::WholeLineResult(line, markers, name);
        if (result != line) told.emplace_back(number, result);
    }
    return told;
}

class Told : public PreviewListener {
public:
    explicit Told(std::string templateName) : templateName_(std::move(templateName)) {}
    void Output(const std::string&, const std::string&, bool) override {}
    void InsertionStarts(const std::string& templateName, std::uint64_t lineNumber) override
    {
        mine_ = templateName == templateName_;
        if (mine_) lines.emplace_back(lineNumber, "");
    }
    void InsertionPart(std::string_view bytes) override
    {
        if (mine_) lines.back().second += bytes;
    }
    void InsertionEnds() override {}

    std::vector<std::pair<std::uint64_t, std::string>> lines;

private:
    std::string templateName_;
    bool mine_ = false;
};

// Each test runs once as the processor lets the scan run, and once with
// the baseline scan alone, as on a processor without AVX2.
class LinesInWindowTest : public test::InScratchDirectory, public testing::WithParamInterface<bool> {
protected:
    void SetUp() override { hooks::avx2Allowed = GetParam(); }
    void TearDown() override { hooks::avx2Allowed = true; }
};
INSTANTIATE_TEST_SUITE_P(Scans, LinesInWindowTest, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Best" : "Sse2Alone"; });

std::string NameOfSize(std::size_t size)
{
    std::string name;
    while (name.size() < size) name += "Unit" + std::to_string(name.size()) + "_";
    return name.substr(0, size);
}

// Both templates made of `bytes`, previewed and generated: the lines told,
// and the files written, must be what the plain model gives.
void CheckAgainstThePlainModel(const std::string& bytes, const std::string& name = kName)
{
    test::WriteBytes("ProgA.ewp", bytes);
    test::WriteBytes("ProgA.eww", bytes);
    Told told("ProgA.ewp");
    PreviewProjectFiles(name, Existing::kReplace, told);
    EXPECT_EQ(told.lines, ExpectedInsertions(bytes, kProjectMarkers, name));
    GenerateProjectFiles(name);
    EXPECT_EQ(test::ReadBytes(name + ".ewp"), Expected(bytes, kProjectMarkers, name));
    EXPECT_EQ(test::ReadBytes(name + ".eww"), Expected(bytes, kWorkspaceMarkers, name));
}

TEST_P(LinesInWindowTest, EveryPlaceOfALineAroundTheLoadsGivesThePlainResult)
{
    const std::string probes[] = {
        "x.d79 top marker\r\n",
        "x.sim low first, then top .d79\r\n",
        "x.bin .sim .a79 all but the top\r\n",
        ".d79\r\n",
        "ends in a near miss .d7\r\n",
        "lone CR ends this .d79\rthen this\r",
        "lf\ninside .a79\n a line\r\n",
        "a marker cut by the line end .d7\r\n9\r\n",
        "..d79..sim\r\n\r\n\r\n",
        "no marker, CR last\r",
    };
    for (const std::string& probe : probes) {
        // The probe again and again, each time one byte further on in its
        // load, behind a line of dots and of places that start like a marker
        // and are none: its bytes fall on every place of a load, twice, and
        // the window moves under them many times.
        const std::size_t unit = kLineBufferSize + 1;
        const std::string filler = "a.b.s7x.d8 v1.2.3 .a7" + std::string(unit - probe.size() - 23, 'q') + "\r\n";
        std::string bytes;
        for (std::size_t i = 0; i < 2 * kLineBufferSize + 8; ++i) bytes += filler + probe;
        bytes += "last .a79 line";
        SCOPED_TRACE(testing::Message() << "probe " << testing::PrintToString(probe));
        CheckAgainstThePlainModel(bytes);
    }
    // A Ctrl-Z ends the template, so this probe comes once a template: at
    // every place of the first load, then, with bytes behind it that fill
    // its load, at every place of the second, which the copy of whole lines
    // reads whole and looks for a Ctrl-Z in itself.
    const std::string ctrlZLine = "\r\nCtrl-Z ends it .sim\x1A.d79\r\n";
    for (std::size_t shift = 0; shift <= kLineBufferSize + 8; ++shift) {
        SCOPED_TRACE(testing::Message() << "Ctrl-Z at " << shift);
        CheckAgainstThePlainModel(std::string(shift, 'q') + ctrlZLine);
    }
    for (std::size_t shift = kLineBufferSize - 24; shift <= 2 * kLineBufferSize; ++shift) {
        SCOPED_TRACE(testing::Message() << "Ctrl-Z at " << shift << " in a whole load");
        CheckAgainstThePlainModel(std::string(shift, 'q') + ctrlZLine + std::string(kLineBufferSize, 'z') + "\r\n");
    }
}

// Lines of every length from nothing to past a load, one after another,
// each with its marker at its end: line ends, LFs and markers fall on every
// place of a load in turn.
TEST_P(LinesInWindowTest, LinesOfEveryLengthOneAfterAnother)
{
    for (const std::string_view lineEnd : {"\r\n", "\r"}) {
        std::string bytes;
        for (std::size_t length = 0; length < kLineBufferSize + 20; ++length) {
            std::string line(length, 'x');
            const std::string_view marker = kProjectMarkers[length % std::size(kProjectMarkers)];
            if (length >= marker.size()) line.replace(length - marker.size(), marker.size(), marker);
            bytes += line;
            bytes += lineEnd;
        }
        SCOPED_TRACE(testing::Message() << "line end " << testing::PrintToString(std::string(lineEnd)));
        test::WriteBytes("ProgA.ewp", bytes);
        test::WriteBytes("ProgA.eww", "w.ewp\r\n");
        Told told("ProgA.ewp");
        PreviewProjectFiles(kName, Existing::kReplace, told);
        EXPECT_EQ(told.lines, ExpectedInsertions(bytes, kProjectMarkers));
        GenerateProjectFiles(kName);
        EXPECT_EQ(test::ReadBytes("Motor.ewp"), Expected(bytes, kProjectMarkers));
    }
}

// A name too long to be put in with one move, and lines so long, or with
// the name so far on, that what goes out at once does not fit the room the
// copy took in the writer's buffer: those go through the writer's own copy.
TEST_P(LinesInWindowTest, LongNamesAndLongStretchesGiveThePlainResult)
{
    // Names about the size of a move, of a load and past it, up to the
    // longest a file system takes with the extension behind it.
    std::vector<std::string> names = {kName, "ProjectWithAVeryLongNameIndeed_v2.10"};
    for (const std::size_t size : {127, 128, 129, 200, 251}) names.push_back(NameOfSize(size));
    const std::size_t lengths[] = {1500, 2500, 3900};
    // Lines as short as a marker and its CR, every one of them with the
    // name: the most a window of bytes can become.
    std::string densest;
    for (int i = 0; i < 2000; ++i) densest += i % 3 ? ".d79\r" : ".bin\r\n";
    for (const std::string& name : names) {
        for (const std::size_t length : lengths) {
            std::string bytes;
            for (int i = 0; i < 6; ++i) {
                bytes += "a.d79 short\r\nb.sim\r\n" + std::string(length, 'L') + ".bin\r\n";
                bytes += std::string(length, 'M') + "\r\n" + ".a79" + std::string(length / 2, 'N') + "\r\n";
            }
            SCOPED_TRACE(testing::Message() << "name of " << name.size() << ", lines of " << length);
            CheckAgainstThePlainModel(bytes, name);
        }
        SCOPED_TRACE(testing::Message() << "name of " << name.size() << ", the densest lines");
        CheckAgainstThePlainModel(densest, name);
    }
}

// A name may hold a CR, a CR LF or a marker of its own (a file system takes
// them): a line that gets it still ends where the template's line ends, and
// the lines after it keep their numbers.
TEST_P(LinesInWindowTest, NamesHoldingLineBreaksAndMarkersAreToldWhole)
{
#ifdef _WIN32
    GTEST_SKIP() << "no Windows file name holds a control character";
#endif
    std::string bytes;
    for (int i = 0; i < 300; ++i) {
        bytes += i % 4 ? "u" + std::to_string(i) + ".d79 ; k\r\n" : "plain " + std::to_string(i) + "\r\n";
    }
    for (const std::string name : {"a\rb", "\r", "c\r\nd", "x.d79\r", "\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r"}) {
        SCOPED_TRACE(testing::Message() << "name " << testing::PrintToString(name));
        CheckAgainstThePlainModel(bytes, name);
    }
}

// A name no file name can hold, which only CloneTemplate's callers can give:
// past the most the writer's room takes on the densest lines, whose loads
// then go line by line.
TEST_P(LinesInWindowTest, NamesLongerThanAnyFileNameGiveThePlainResult)
{
    std::string densest;
    for (int i = 0; i < 3000; ++i) densest += i % 3 ? ".d79\r" : "ab.bin\r\n";
    const std::string mixed = "a.d79 short\r\nb.sim\r\n" + std::string(900, 'L') + ".bin\r\nplain\r\n";
    for (const std::size_t size : {300, 600, 1000, 5000}) {
        const std::string name = NameOfSize(size);
        for (const std::string& bytes : {densest, mixed + densest + mixed}) {
            SCOPED_TRACE(testing::Message() << "name of " << size << ", template of " << bytes.size());
            test::WriteBytes("ProgA.ewp", bytes);
            CloneTemplate("ProgA.ewp", "out.ewp", name, kProjectMarkers);
            EXPECT_EQ(test::ReadBytes("out.ewp"), Expected(bytes, kProjectMarkers, name));
        }
    }
}

// Lines longer than the window go in pieces, and a stretch behind a lower
// marker waits for a higher one: a preview must tell each as the run writes
// it, the name where the run puts it, whether the name comes before, inside
// or behind the stretch it was given as it came.
TEST_P(LinesInWindowTest, LinesLongerThanTheWindowArePreviewedAsTheyAreWritten)
{
    const std::string head(kLineWindowSize + 300, 'h');
    const std::string body(2 * kLineWindowSize + 77, 'b');
    std::vector<std::string> lines = {
        "x.a79 " + body + " .d79 end",                      // a long stretch, then the top marker
        "x.sim " + body,                                    // no higher one: the name at the stretch's start
        "x.bin " + body + ".sim " + body + ".a79 " + body,  // each higher than the last
        head + ".sim" + body + ".d79",                      // a long head, then a stretch
        head + ".d79" + body,                               // the top marker far on
        body,                                               // none
    };
    // The top marker on every place around the edge of the first piece.
    for (std::size_t at = kLineWindowSize - 6; at < kLineWindowSize + 6; ++at) {
        lines.push_back("x.a79" + std::string(at, 'c') + ".d79 tail");
        lines.push_back("y.bin" + std::string(at, 'c') + ".sim");
    }
    std::string bytes;
    for (const std::string& line : lines) bytes += "short .d79\r\n" + line + "\r\n";
    CheckAgainstThePlainModel(bytes);
}

// A stretch behind a lower marker is read again from the template; a
// preview, which reads a line's head again once its name comes, is given
// the stretch as it comes and so reads the template no more than the run.
TEST_P(LinesInWindowTest, APreviewReadsTheTemplateNoMoreThanTheRun)
{
    const std::string body(20 * kLineWindowSize, 'b');
    const std::string shapes[] = {
        "x.a79 " + body + " .d79 end\r\n",
        "x.sim " + body + "\r\n",
    };
    for (const std::string& shape : shapes) {
        test::WriteBytes("ProgA.eww", "w.ewp\r\n");
        test::WriteBytes("ProgA.ewp", shape);
        const auto reads = [](const std::vector<std::string>& calls) {
            return std::count_if(calls.begin(), calls.end(),
                                 [](const std::string& call) { return call == "Read" || call == "ReadAt"; });
        };
        os::fault::StartCounting();
        GenerateProjectFiles(kName);
        const auto byTheRun = reads(os::fault::CallNames());
        Told told("ProgA.ewp");
        os::fault::StartCounting();
        PreviewProjectFiles(kName, Existing::kReplace, told);
        const auto byThePreview = reads(os::fault::CallNames());
        os::fault::Stop();
        EXPECT_LE(byThePreview, byTheRun) << shape.substr(0, 6);
        EXPECT_GT(byThePreview, static_cast<long>(shape.size() / kLineBufferSize)) << "reads every load";
    }
}

// A preview that fails on the way has told every line it read whole
// before the failure, as the lines are read: those whose CR and the byte
// after it came in the reads before the one that failed.
TEST_P(LinesInWindowTest, APreviewThatFailsHasToldEveryLineReadBeforeIt)
{
    std::string bytes;
    std::vector<std::size_t> crs;  // each line's CR
    for (int i = 0; i < 300; ++i) {
        bytes += "u" + std::to_string(i) + (i % 4 ? ".ewp" : " plain");
        crs.push_back(bytes.size());
        bytes += "\r\n";
    }
    test::WriteBytes("ProgA.eww", bytes);
    test::WriteBytes("ProgA.ewp", "p.sim\r\n");
    const auto all = ExpectedInsertions(bytes, kWorkspaceMarkers);
    os::fault::StartCounting();
    Told whole("ProgA.eww");
    PreviewProjectFiles(kName, Existing::kReplace, whole);
    const std::vector<std::string> calls = os::fault::CallNames();
    os::fault::Stop();
    ASSERT_EQ(whole.lines, all);
    // The workspace template is read first, a load a read.
    std::size_t reads = 0;
    for (std::size_t n = 1; n <= calls.size() && reads * kLineBufferSize < bytes.size(); ++n) {
        if (calls[n - 1] != "Read") continue;
        const std::size_t read = reads++ * kLineBufferSize;
        os::fault::FailCall(static_cast<long>(n), 5);
        Told told("ProgA.eww");
        EXPECT_THROW(PreviewProjectFiles(kName, Existing::kReplace, told), EInOutError);
        os::fault::Stop();
        std::vector<std::pair<std::uint64_t, std::string>> expected;
        for (const auto& line : all) {
            if (crs[line.first - 1] + 1 < read) expected.push_back(line);
        }
        EXPECT_EQ(told.lines, expected) << "the read of " << read << " failed";
    }
    EXPECT_GT(reads, 10U);
}

// Lines as short as a marker and its CR, every one with a name of one
// byte: the most names the preview's lines can hold wait to be told.
TEST_P(LinesInWindowTest, TheDensestLinesWithTheShortestNameGiveThePlainResult)
{
    for (const std::string_view line : {".d79\r", ".ewp\r\n"}) {
        std::string densest;
        for (int i = 0; i < 6000; ++i) densest += line;
        CheckAgainstThePlainModel(densest, "x");
    }
}

}  // namespace
}  // namespace varnholm
