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

namespace varnholm {
namespace {

namespace fs = std::filesystem;

// Lines of many lengths, so that the project template takes several buffer
// loads and lines cross their boundaries.
std::string ProjectTemplate()
{
    std::string text;
    for (int i = 0; i < 24; ++i) {
        text += std::string(static_cast<std::size_t>(i * 7 % 61), 'p') + (i % 3 == 0 ? ".d79" : ".bin") + "\r\n";
    }
    return text;
}

const std::string kWorkspaceTemplate = "[workspace]\r\nproject = ProgA.ewp\r\nend\r\n";
const std::string kWorkspaceOutput = "[workspace]\r\nproject = ProgAMotor.ewp\r\nend\r\n";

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
            const bool inWorkspacePhase = n < secondCut;
            if (!inWorkspacePhase) {
                EXPECT_EQ(test::ReadBytes("Motor.eww"), kWorkspaceOutput) << where;
            }
            if (n == secondCut) continue;
            const std::string& correct = inWorkspacePhase ? kWorkspaceOutput : projectOutput;
            const std::optional<std::string> left = test::ReadBytes(inWorkspacePhase ? "Motor.eww" : "Motor.ewp");
            ASSERT_TRUE(left.has_value()) << where;
            if (call == "Write") {
                // The buffer loads written before the failed one stay on disk.
                EXPECT_EQ(correct.compare(0, left->size(), *left), 0) << where;
                EXPECT_LT(left->size(), correct.size()) << where;
            } else if (call == "Close") {
                // Every line was written before the files were closed.
                EXPECT_EQ(left, correct) << where;
            } else {
                EXPECT_TRUE(IsPrefixOfWholeLines(*left, correct)) << where << ": " << *left;
            }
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
    const std::vector<std::string> phase = {"Cut", "Read", "Read", "Write", "Close"};
    std::vector<std::string> all = {"OpenForReading", "OpenForReading", "OpenOutput", "OpenOutput"};
    all.insert(all.end(), phase.begin(), phase.end());
    all.insert(all.end(), phase.begin(), phase.end());
    all.insert(all.end(), {"Close", "Close"});
    EXPECT_EQ(os::fault::CallNames(), all);
}

// The file is read and written in loads of 128 bytes, each read only once a
// byte of it is needed and each write as soon as 128 bytes are waiting: the
// disk state after any failure depends on that order. The expected calls come
// from that rule alone, applied to the template's bytes.
TEST_F(FaultInjectionTest, EachLoadIsReadWhenNeededAndEachWrittenWhenFull)
{
    test::WriteBytes("ProgA.eww", "w.ewp\r\n");
    const std::string projectTemplate = ProjectTemplate() + std::string(5000, 'L') + ".sim\r\n" + ProjectTemplate();
    test::WriteBytes("ProgA.ewp", projectTemplate);
    os::fault::StartCounting();
    GenerateProjectFiles("Motor");
    const std::vector<std::string> all = os::fault::CallNames();
    os::fault::Stop();
    const std::size_t outputSize = test::ReadBytes("Motor.ewp")->size();

    constexpr std::size_t kLoad = 128;
    std::vector<std::string> expected = {"Cut"};
    std::size_t loaded = 0;  // bytes of the template read so far
    bool atEnd = false;
    const auto need = [&](std::size_t byte) {  // reads until that byte is in, or the end is seen
        while (byte >= loaded && !atEnd) {
            expected.push_back("Read");
            const std::size_t got = std::min(kLoad, projectTemplate.size() - loaded);
            atEnd = got == 0;
            loaded += got;
        }
    };
    std::size_t written = 0;  // whole loads of the output written so far
    std::size_t outputSoFar = 0;
    for (std::size_t start = 0;;) {
        need(start);  // is there another line?
        if (start == projectTemplate.size()) break;
        const std::size_t cr = projectTemplate.find('\r', start);
        need(cr + 1);  // the line, its CR and the byte after it, which may be its LF
        const std::size_t lineSize = cr - start;
        outputSoFar += lineSize + std::string("Motor\r\n").size();  // every line holds a marker
        for (; (written + 1) * kLoad <= outputSoFar; ++written) expected.push_back("Write");
        start = cr + 2;
    }
    ASSERT_EQ(outputSoFar, outputSize) << "the model inserts the name where the program does";
    // The last load, the output's close, then both templates' closes.
    expected.insert(expected.end(), {"Write", "Close", "Close", "Close"});
    const std::vector<std::string> projectPhase(all.end() - static_cast<std::ptrdiff_t>(expected.size()), all.end());
    EXPECT_EQ(projectPhase, expected);
}

}  // namespace
}  // namespace varnholm
