// What another program can do to the outputs while a run or a preview is
// under way, reproduced at an exact moment: just before a chosen call of the
// file layer. A run writes each output through the one handle it opened and
// checked, so nothing done to the names meanwhile can make it write into
// another file, or report success over a lost one.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "in_out_error.h"
#include "line_files.h"
#include "os_fault_injection.h"
#include "project_generation.h"
#include "project_preview.h"
#include "scratch_directory.h"

namespace varnholm {
namespace {

namespace fs = std::filesystem;

const std::string kWorkspace = "w.ewp\r\n";
const std::string kProject = "p.d79\r\n";
const std::string kWorkspaceOut = "wMotor.ewp\r\n";
const std::string kProjectOut = "pMotor.d79\r\n";

// Every entry of the working directory: a file's bytes, or what else it is.
std::map<std::string, std::string> Folder()
{
    std::map<std::string, std::string> folder;
    for (const auto& entry : fs::directory_iterator(".")) {
        const std::string name = entry.path().filename().string();
        if (entry.is_symlink()) {
            folder[name] = "(link to " + fs::read_symlink(entry.path()).string() + ")";
        } else {
            folder[name] = entry.is_regular_file() ? test::ReadBytes(name).value_or("") : "(directory)";
        }
    }
    return folder;
}

class NoListener : public PreviewListener {
    void Output(const std::string&, const std::string&, bool) override {}
    void Insertion(const std::string&, std::uint64_t, std::string_view, std::string_view, std::string_view) override {}
};

// The message of what the run or preview threw, or "" for success.
std::string Outcome(bool preview, Existing existing)
{
    try {
        if (preview) {
            NoListener listener;
            PreviewProjectFiles("Motor", existing, listener);
        } else {
            GenerateProjectFiles("Motor", existing);
        }
    } catch (const Exception& e) {
        return e.Message();
    }
    return "";
}

class RaceTest : public test::InScratchDirectory {
protected:
    void TearDown() override { os::fault::Stop(); }
};

TEST_F(RaceTest, NothingDoneToTheNamesMeanwhileIsWrittenThroughOrReportedAsSuccess)
{
    [[maybe_unused]] const auto link = [](const char* target, const char* name) {
        return [=] {
            fs::remove(name);
            fs::create_symlink(target, name);
        };
    };
    const auto put = [](const char* name, const char* bytes) {
        return [=] {
            fs::remove(name);
            test::WriteBytes(name, bytes);
        };
    };
    using Files = std::map<std::string, std::string>;
    const Files templates = {{"ProgA.eww", kWorkspace}, {"ProgA.ewp", kProject}};
    const auto with = [&](Files more) {
        more.insert(templates.begin(), templates.end());
        return more;
    };
    const struct {
        const char* what;
        bool preview;
        Existing existing;
        Files before;      // besides the templates
        const char* call;  // the moment: just before the n-th call of this name
        int occurrence;
        std::function<void()> act;
        std::string thrown;  // "" for success
        Files after;
    } cases[] = {
        {"a second run of the same name once this one has opened its outputs",
         false,
         Existing::kReplace,
         {},
         "Cut",
         1,
         [] { EXPECT_EQ(Outcome(false, Existing::kReplace), "I/O error 32") << "the second run"; },
         "",
         with({{"Motor.eww", kWorkspaceOut}, {"Motor.ewp", kProjectOut}})},
        {"--no-clobber: another program's file under the project output's name before it is made",
         false,
         Existing::kKeep,
         {},
         "OpenOutput",
         2,
         put("Motor.ewp", "another program's"),
         "The output file Motor.ewp exists already and is kept as it is",
         with({{"Motor.ewp", "another program's"}})},
        {"another program writing ProgA.eww during the project phase",
         false,
         Existing::kReplace,
         {},
         "Cut",
         2,
         [] {
             LineWriter writer;
             EXPECT_THROW(writer.Open("ProgA.eww"), EInOutError) << "the template was let go before the end";
         },
         "",
         with({{"Motor.eww", kWorkspaceOut}, {"Motor.ewp", kProjectOut}})},
#ifndef _WIN32
        // On Windows no other program may remove or rename a file Varnholm
        // holds, and symbolic links need privileges.
        {"--no-clobber: another program's file in place of the made output",
         false,
         Existing::kKeep,
         {},
         "Cut",
         2,
         put("Motor.ewp", "another program's"),
         "The output file Motor.ewp was removed or replaced by another program while it was written",
         with({{"Motor.eww", kWorkspaceOut}, {"Motor.ewp", "another program's"}})},
        {"a link to ProgA.eww in place of the project output after the workspace phase",
         false,
         Existing::kReplace,
         {},
         "Cut",
         2,
         link("ProgA.eww", "Motor.ewp"),
         "The output file Motor.ewp was removed or replaced by another program while it was written",
         with({{"Motor.eww", kWorkspaceOut}, {"Motor.ewp", "(link to ProgA.eww)"}})},
        {"another program removes the workspace output while it is written",
         false,
         Existing::kReplace,
         {},
         "Write",
         1,
         [] { fs::remove("Motor.eww"); },
         "The output file Motor.eww was removed or replaced by another program while it was written",
         templates},
        {"another program's file in place of the workspace output while it is written",
         false,
         Existing::kReplace,
         {{"Motor.eww", "the user's"}},
         "Write",
         1,
         put("Motor.eww", "another program's"),
         "The output file Motor.eww was removed or replaced by another program while it was written",
         with({{"Motor.eww", "another program's"}})},
        {"a link to ProgA.eww under the project output's name before it is opened",
         false,
         Existing::kReplace,
         {},
         "OpenOutput",
         2,
         link("ProgA.eww", "Motor.ewp"),
         "The output file Motor.ewp is the template ProgA.eww itself; choose another project name",
         with({{"Motor.ewp", "(link to ProgA.eww)"}})},
        {"a link to the workspace output under the project output's name before it is opened",
         false,
         Existing::kReplace,
         {{"Motor.eww", "the user's"}},
         "OpenOutput",
         2,
         link("Motor.eww", "Motor.ewp"),
         "The output files Motor.eww and Motor.ewp are one and the same file; choose another project name",
         with({{"Motor.eww", "the user's"}, {"Motor.ewp", "(link to Motor.eww)"}})},
        {"a link to the made workspace output under the project output's name",
         false,
         Existing::kReplace,
         {},
         "OpenOutput",
         2,
         link("Motor.eww", "Motor.ewp"),
         "The output files Motor.eww and Motor.ewp are one and the same file; choose another project name",
         with({{"Motor.ewp", "(link to Motor.eww)"}})},
        {"preview: a link to the workspace output while the preview looks",
         true,
         Existing::kReplace,
         {{"Motor.eww", "the user's"}},
         "OpenOutput",
         2,
         link("Motor.eww", "Motor.ewp"),
         "The output files Motor.eww and Motor.ewp are one and the same file; choose another project name",
         with({{"Motor.eww", "the user's"}, {"Motor.ewp", "(link to Motor.eww)"}})},
        {"preview: a link to ProgA.eww while the preview looks",
         true,
         Existing::kReplace,
         {},
         "OpenOutput",
         2,
         link("ProgA.eww", "Motor.ewp"),
         "The output file Motor.ewp is the template ProgA.eww itself; choose another project name",
         with({{"Motor.ewp", "(link to ProgA.eww)"}})},
#endif
    };
    for (const auto& c : cases) {
        const auto setUp = [&] {
            for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
            for (const auto& [name, bytes] : with(c.before)) test::WriteBytes(name, bytes);
        };
        // Where the moment falls, from a run left alone.
        setUp();
        os::fault::StartCounting();
        (void)Outcome(c.preview, c.existing);
        const std::vector<std::string> names = os::fault::CallNames();
        os::fault::Stop();
        long moment = 0;
        for (int seen = 0; moment < static_cast<long>(names.size()) && seen < c.occurrence; ++moment) {
            if (names[static_cast<std::size_t>(moment)] == c.call) ++seen;
        }
        ASSERT_EQ(names[static_cast<std::size_t>(moment - 1)], c.call) << c.what;

        setUp();
        const int handlesBefore = test::OpenHandleCount();
        os::fault::ActAt(moment, c.act);
        EXPECT_EQ(Outcome(c.preview, c.existing), c.thrown) << c.what;
        os::fault::Stop();
        EXPECT_EQ(Folder(), c.after) << c.what;
        EXPECT_EQ(test::OpenHandleCount(), handlesBefore) << c.what;
    }
}

}  // namespace
}  // namespace varnholm
