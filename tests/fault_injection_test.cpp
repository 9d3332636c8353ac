// Fails every call the command makes to the operating system, one at a time,
// with several system errors, and checks what the user is told and what is
// left on disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "in_out_error.h"
#include "os_fault_injection.h"
#include "project_generation.h"
#include "scratch_directory.h"
#include "whole_line_result.h"

namespace varnholm {
namespace {

namespace fs = std::filesystem;

// Lines of many lengths, so that the project template takes several buffer
// loads and lines cross their boundaries.
std::string ShortLines()
{
    std::string text;
    for (int i = 0; i < 24; ++i) {
        text += std::string(static_cast<std::size_t>(i * 7 % 61), 'p') + (i % 3 == 0 ? ".d79" : ".bin") + "\r\n";
    }
    return text;
}

// Around them, lines longer than the reader's window, which are written in
// parts as they are read: the first marker early, a lower one early and the
// first late or never, and none at all.
std::string ProjectTemplate()
{
    const std::string filler(5000, 'L');
    return ShortLines() + "a.d79" + filler + ".sim\r\n" + "b.sim" + filler + ".d79" + filler + "\r\n" + "c.bin" +
           filler + "\r\n" + filler + filler + "\r\n" + ShortLines();
}

const std::string kWorkspaceTemplate = "[workspace]\r\nproject = ProgA.ewp\r\nend\r\n";
const std::string kWorkspaceOutput = "[workspace]\r\nproject = ProgAMotor.ewp\r\nend\r\n";
const std::string kName = "Motor";

std::string WithName(const std::string& line, const std::string& name = kName)
{
    return test::WholeLineResult(line, kProjectMarkers, name);
}

// How much of a line's output no byte after `seen` can change: what every
// line that begins with `seen` has in common at the front of its output.
// Only what follows at once can complete a marker that `seen` ends inside,
// or bring a marker higher in the list than those in `seen`.
std::size_t SettledSize(const std::string& seen, const std::string& name)
{
    const std::string alone = WithName(seen, name);
    std::size_t common = alone.size();
    for (const std::string_view marker : kProjectMarkers) {
        for (std::size_t cut = 0; cut < marker.size(); ++cut) {
            const std::string other = WithName(seen + std::string(marker.substr(cut)), name);
            common = std::min<std::size_t>(
                common, std::mismatch(alone.begin(), alone.begin() + common, other.begin()).first - alone.begin());
        }
    }
    return common;
}

// One call of the project phase as the rules alone make it, with what its
// failure leaves on disk: every byte handed to the writer before it, as the
// writer writes what it holds when the run gives up; after a failed write,
// only the loads before it.
struct ModelCall {
    std::string name;
    std::size_t leftIfItFails;
};

// Loads of 128 bytes, each read only once a byte of it is needed; a line
// whose CR is not in the 4 KiB window once the window has no room for
// another load is handed on in pieces, and of each piece the bytes that can
// no longer change go to the writer; the writer writes each 128 bytes as
// soon as they wait. In such a line, a stretch that starts with a marker
// lower in the list waits unheld until a higher marker, or the line's end,
// shows where the name goes; then it is read again from the template, in
// the loads it was read in, and handed on load by load: before the higher
// marker, or behind the name. Every line of `text` ends in CR LF.
std::vector<ModelCall> ProjectPhaseModel(const std::string& text, const std::string& name = kName)
{
    constexpr std::size_t kLoad = 128;
    constexpr std::size_t kWindow = 32 * kLoad;
    std::vector<ModelCall> calls = {{"Cut", 0}};
    std::size_t loaded = 0;  // bytes of the template read so far
    bool atEnd = false;
    std::size_t handed = 0;                    // bytes of the output handed to the writer
    std::size_t written = 0;                   // whole loads of the output written
    const auto need = [&](std::size_t byte) {  // reads until that byte is in, or the end is seen
        while (byte >= loaded && !atEnd) {
            calls.push_back({"Read", handed});
            const std::size_t got = std::min(kLoad, text.size() - loaded);
            atEnd = got == 0;
            loaded += got;
        }
    };
    const auto hand = [&](std::size_t outputSoFar) {
        handed = outputSoFar;
        for (; (written + 1) * kLoad <= handed; ++written) calls.push_back({"Write", written * kLoad});
    };
    // The template's bytes [from, to) read again and handed on, the first
    // of them as output byte `output`.
    const auto readAgain = [&](std::size_t from, std::size_t to, std::size_t output) {
        while (from < to) {
            calls.push_back({"ReadAt", handed});
            const std::size_t size = std::min(from - from % kLoad + kLoad, to) - from;
            hand(output += size);
            from += size;
        }
    };
    std::size_t lineStart = 0;
    for (std::size_t start = 0;;) {
        need(start);  // is there another line?
        if (start == text.size()) break;
        const std::size_t cr = text.find('\r', start);
        const std::string line = text.substr(start, cr - start);
        // The marker that decides so far and where it starts in the line;
        // kMarkers for none.
        constexpr std::size_t kMarkers = std::size(kProjectMarkers);
        std::size_t best = kMarkers;
        std::size_t bestAt = 0;
        // A piece of the line, `seen` so far: once a higher marker shows,
        // a stretch that waited goes out before it.
        const auto look = [&](const std::string& seen) {
            for (std::size_t i = 0; i < best; ++i) {
                const std::size_t at = seen.find(kProjectMarkers[i]);
                if (at == std::string::npos) continue;
                if (best != kMarkers) readAgain(start + bestAt, start + at, lineStart + bestAt);
                best = i;
                bestAt = at;
                break;
            }
            hand(lineStart + SettledSize(seen, name));
        };
        bool inPieces = false;
        std::size_t pieceStart = start;
        const auto windowFull = [&] { return loaded - pieceStart + kLoad > kWindow; };
        while (cr >= loaded) {
            if (windowFull()) {
                look(text.substr(start, loaded - start));
                inPieces = true;
                pieceStart = loaded;
            }
            need(loaded);
        }
        // Its LF is not in the window, nor is there room for it: the line
        // up to its CR is a piece of its own.
        if (cr + 1 == loaded && windowFull()) {
            look(line);
            inPieces = true;
        }
        need(cr + 1);
        if (inPieces) {
            look(line);
            // No higher marker came: the name, then the stretch behind it.
            if (best != 0 && best != kMarkers) {
                const std::size_t nameEnd = lineStart + bestAt + name.size();
                hand(nameEnd);
                readAgain(start + bestAt, cr, nameEnd);
            }
        }
        lineStart += WithName(line, name).size() + 2;
        hand(lineStart);
        start = cr + 2;
    }
    // The template's state asked again, to see that it did not change while
    // it was read; what is left of a load, the output's close, then both
    // templates' closes.
    calls.push_back({"StateOf", handed});
    if (handed > written * kLoad) calls.push_back({"Write", written * kLoad});
    for (int close = 0; close < 3; ++close) calls.push_back({"Close", handed});
    return calls;
}

bool IsPrefixOfWholeLines(const std::string& prefix, const std::string& whole)
{
    return whole.compare(0, prefix.size(), prefix) == 0 &&
           (prefix.empty() || (prefix.size() >= 2 && prefix.compare(prefix.size() - 2, 2, "\r\n") == 0));
}

class FaultInjectionTest : public test::InScratchDirectory {
protected:
    void TearDown() override { os::fault::Stop(); }
};

TEST_F(FaultInjectionTest, EveryFailingCallIsReportedAndLeavesTheFilesSound)
{
    const std::string projectTemplate = ProjectTemplate();
    test::WriteBytes("ProgA.eww", kWorkspaceTemplate);
    test::WriteBytes("ProgA.ewp", projectTemplate);

    os::fault::StartCounting();
    GenerateProjectFiles("Motor");
    const long calls = os::fault::CallCount();
    const std::vector<std::string> names = os::fault::CallNames();
    os::fault::Stop();
    const std::string projectOutput = *test::ReadBytes("Motor.ewp");
    ASSERT_EQ(*test::ReadBytes("Motor.eww"), kWorkspaceOutput);
    ASSERT_GT(projectTemplate.size(), 4 * 128u);
    std::cout << "failure points: " << calls << " calls x 3 codes\n";

    // Where each phase starts cutting, and where the last output is closed.
    const auto firstCut = static_cast<long>(std::find(names.begin(), names.end(), "Cut") - names.begin()) + 1;
    const auto secondCut =
        static_cast<long>(std::find(names.begin() + firstCut, names.end(), "Cut") - names.begin()) + 1;
    ASSERT_LT(secondCut, calls);
    const std::vector<ModelCall> projectPhase = ProjectPhaseModel(projectTemplate);
    ASSERT_EQ(projectPhase.size(), static_cast<std::size_t>(calls - secondCut + 1));

    for (const std::int32_t code : {5, 32, 112}) {
        for (long n = 1; n <= calls; ++n) {
            const std::string& call = names[n - 1];
            const std::string where = "call " + std::to_string(n) + " (" + call + "), code " + std::to_string(code);
            fs::remove("Motor.eww");
            fs::remove("Motor.ewp");
            const int handlesBefore = test::OpenHandleCount();
            os::fault::FailCall(n, code);
            try {
                GenerateProjectFiles("Motor");
                ADD_FAILURE() << where << ": reported success";
            } catch (const EInOutError& e) {
                EXPECT_EQ(e.ErrorCode(), code) << where;
                EXPECT_EQ(e.Message(), InOutErrorMessage(code)) << where;
            }
            os::fault::Stop();
            EXPECT_EQ(test::OpenHandleCount(), handlesBefore) << where;
            EXPECT_EQ(test::ReadBytes("ProgA.eww"), kWorkspaceTemplate) << where;
            EXPECT_EQ(test::ReadBytes("ProgA.ewp"), projectTemplate) << where;

            // Until the first cut every file is as it was: the outputs this
            // run made are gone again. An output whose phase never began is
            // gone too.
            const bool workspaceBegun = n > firstCut;
            const bool projectBegun = n > secondCut;
            if (!projectBegun) {
                EXPECT_FALSE(fs::exists("Motor.ewp")) << where << ": the project phase began";
            }
            if (!workspaceBegun) {
                EXPECT_FALSE(fs::exists("Motor.eww")) << where;
                continue;
            }
            if (n < secondCut) {
                const std::optional<std::string> left = test::ReadBytes("Motor.eww");
                ASSERT_TRUE(left.has_value()) << where;
                if (call == "Write") {
                    // The buffer loads written before the failed one stay on disk.
                    EXPECT_EQ(kWorkspaceOutput.compare(0, left->size(), *left), 0) << where;
                    EXPECT_LT(left->size(), kWorkspaceOutput.size()) << where;
                } else if (call == "Close") {
                    // Every line was written before the files were closed.
                    EXPECT_EQ(left, kWorkspaceOutput) << where;
                } else {
                    EXPECT_TRUE(IsPrefixOfWholeLines(*left, kWorkspaceOutput)) << where << ": " << *left;
                }
                continue;
            }
            EXPECT_EQ(test::ReadBytes("Motor.eww"), kWorkspaceOutput) << where;
            if (n == secondCut) continue;
            // In the project phase, exactly what the rules say was handed
            // to the writer, in the middle of a line too.
            const ModelCall& model = projectPhase[static_cast<std::size_t>(n - secondCut)];
            ASSERT_EQ(model.name, call) << where;
            const std::optional<std::string> left = test::ReadBytes("Motor.ewp");
            ASSERT_TRUE(left.has_value()) << where;
            // Sizes first: the files run to many kilobytes.
            EXPECT_EQ(left->size(), model.leftIfItFails) << where;
            EXPECT_TRUE(projectOutput.compare(0, left->size(), *left) == 0) << where << ": not the output's start";
        }
    }
}

// Both templates are opened first, then both outputs, once each; only then
// does each phase cut its output and write it through that same handle. The
// templates are held until both outputs are closed.
TEST_F(FaultInjectionTest, EveryFileIsOpenedOnceAndBeforeAnyIsCut)
{
    test::WriteBytes("ProgA.eww", "w.ewp\r\n");
    test::WriteBytes("ProgA.ewp", "p.sim\r\n");
    os::fault::StartCounting();
    GenerateProjectFiles("Motor");
    const std::vector<std::string> phase = {"Cut", "Read", "Read", "StateOf", "Write", "Close"};
    std::vector<std::string> all = {"OpenForReading", "StateOf",    "OpenForReading",
                                    "StateOf",        "OpenOutput", "OpenOutput"};
    all.insert(all.end(), phase.begin(), phase.end());
    all.insert(all.end(), phase.begin(), phase.end());
    all.insert(all.end(), {"Close", "Close"});
    EXPECT_EQ(os::fault::CallNames(), all);
}

// The file is read and written in loads of 128 bytes, each read only once a
// byte of it is needed and each write as soon as 128 bytes are waiting, and
// a line too long for the window is written in parts as it is read: the
// disk state after any failure depends on that order. The expected calls
// come from those rules alone, applied to the template's bytes. In the
// second case every load's lines become exactly two loads of output, both
// written before the next read.
TEST_F(FaultInjectionTest, EachLoadIsReadWhenNeededAndEachWrittenWhenFull)
{
    std::string twoLoadsALoad;
    for (int line = 0; line < 8 * 6; ++line) twoLoadsALoad += "pppppppppp.d79\r\n";
    const struct {
        std::string projectTemplate;
        std::string name;
    } cases[] = {
        {ProjectTemplate(), kName},
        {twoLoadsALoad, "MotorMotorMotorM"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::WriteBytes("ProgA.eww", "w.ewp\r\n");
        test::WriteBytes("ProgA.ewp", c.projectTemplate);
        os::fault::StartCounting();
        GenerateProjectFiles(c.name);
        const std::vector<std::string> all = os::fault::CallNames();
        os::fault::Stop();

        const std::vector<ModelCall> model = ProjectPhaseModel(c.projectTemplate, c.name);
        ASSERT_EQ(model.back().leftIfItFails, test::ReadBytes(c.name + ".ewp")->size())
            << "the model inserts the name where the program does";
        std::vector<std::string> expected;
        for (const ModelCall& call : model) expected.push_back(call.name);
        const std::vector<std::string> projectPhase(all.end() - static_cast<std::ptrdiff_t>(expected.size()),
                                                    all.end());
        EXPECT_EQ(projectPhase, expected);
    }
}

}  // namespace
}  // namespace varnholm
