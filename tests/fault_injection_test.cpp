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

    for (const std::int32_t code : {5, 32, 112}) {
        for (long n = 1; n <= calls; ++n) {
            const std::string where =
                "call " + std::to_string(n) + " (" + names[n - 1] + "), code " + std::to_string(code);
            fs::remove("Motor.eww");
            fs::remove("Motor.ewp");
            const int handlesBefore = test::OpenHandleCount();
            os::fault::FailCall(n, code);
            std::string failedFile;
            try {
                GenerateProjectFiles("Motor");
                ADD_FAILURE() << where << ": reported success";
            } catch (const EInOutError& e) {
                EXPECT_EQ(e.ErrorCode(), code) << where;
                EXPECT_EQ(e.Message(), InOutErrorMessage(code)) << where;
                failedFile = e.FileName();
            }
            os::fault::Stop();
            EXPECT_EQ(test::OpenHandleCount(), handlesBefore) << where;
            EXPECT_EQ(test::ReadBytes("ProgA.eww"), kWorkspaceTemplate) << where;
            EXPECT_EQ(test::ReadBytes("ProgA.ewp"), projectTemplate) << where;

            if (names[n - 1] == "OpenForReading") {
                // Both templates are opened before any output is made.
                EXPECT_FALSE(fs::exists("Motor.eww")) << where;
                EXPECT_FALSE(fs::exists("Motor.ewp")) << where;
                continue;
            }
            const bool workspacePhase = failedFile == "ProgA.eww" || failedFile == "Motor.eww";
            const std::string failedOutputName = workspacePhase ? "Motor.eww" : "Motor.ewp";
            const std::string& correct = workspacePhase ? kWorkspaceOutput : projectOutput;
            if (workspacePhase) {
                EXPECT_FALSE(fs::exists("Motor.ewp")) << where << ": the project phase started";
            } else {
                EXPECT_EQ(test::ReadBytes("Motor.eww"), kWorkspaceOutput) << where;
            }
            const std::optional<std::string> left = test::ReadBytes(failedOutputName);
            if (names[n - 1] == "CreateEmpty") {
                EXPECT_FALSE(left.has_value()) << where;
            } else if (names[n - 1] == "OpenForAppending") {
                EXPECT_EQ(left, "") << where;
            } else if (names[n - 1] == "Write") {
                // The buffer loads written before the failed one stay on disk.
                ASSERT_TRUE(left.has_value()) << where;
                EXPECT_EQ(correct.compare(0, left->size(), *left), 0) << where;
                EXPECT_LT(left->size(), correct.size()) << where;
            } else if (names[n - 1] == "Close" && names[n - 2] == "CreateEmpty") {
                // The file was made; its first close failed, as a real one can.
                EXPECT_EQ(left, "") << where;
            } else if (names[n - 1] == "Close") {
                // Every line was written before the files were closed.
                EXPECT_EQ(left, correct) << where;
            } else {
                ASSERT_TRUE(left.has_value()) << where;
                EXPECT_TRUE(IsPrefixOfWholeLines(*left, correct)) << where << ": " << *left;
            }
        }
    }
}

// Both templates are opened first. Then each phase makes its output and
// opens it, and at the end closes the template first, then writes the
// output's last buffer load and closes it: a phase fails on its output only
// once the template is released.
TEST_F(FaultInjectionTest, TemplatesAreOpenedFirstAndEachPhaseClosesTheTemplateBeforeTheOutput)
{
    test::WriteBytes("ProgA.eww", "w.ewp\r\n");
    test::WriteBytes("ProgA.ewp", "p.sim\r\n");
    os::fault::StartCounting();
    GenerateProjectFiles("Motor");
    const std::vector<std::string> phase = {"CreateEmpty", "Close", "OpenForAppending", "Read", "Read", "Close",
                                            "Write",       "Close"};
    std::vector<std::string> all = {"OpenForReading", "OpenForReading"};
    all.insert(all.end(), phase.begin(), phase.end());
    all.insert(all.end(), phase.begin(), phase.end());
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
    std::vector<std::string> expected = {"CreateEmpty", "Close", "OpenForAppending"};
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
    expected.insert(expected.end(), {"Close", "Write", "Close"});
    const std::vector<std::string> projectPhase(all.end() - static_cast<std::ptrdiff_t>(expected.size()), all.end());
    EXPECT_EQ(projectPhase, expected);
}

}  // namespace
}  // namespace varnholm
