// What another program, or the system itself, does while a run or a preview
// is under way, reproduced at an exact moment through the file layer's test
// hook: a file or a link put under an output's name, an output removed or
// replaced while it is written, a lock refused, a file system that keeps no
// locks, a removal that fails. Each row names the moment and checks the
// message (or success), the folder afterwards, and that no handle leaks: a
// run writes each output through the one handle it opened and checked, never
// writes into another file, never reports success over a lost one, and
// leaves behind no file it made, or names it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <new>
#include <optional>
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

using Files = std::map<std::string, std::string>;
const Files kTemplates = {{"ProgA.eww", kWorkspace}, {"ProgA.ewp", kProject}};

// The templates and `more`: the folder of a row.
Files WithTemplates(Files more)
{
    more.insert(kTemplates.begin(), kTemplates.end());
    return more;
}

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
    void InsertionStarts(const std::string&, std::uint64_t) override {}
    void InsertionPart(std::string_view) override {}
    void InsertionEnds() override {}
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
    } catch (const std::exception& e) {
        return std::string("not an Exception: ") + e.what();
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
         WithTemplates({{"Motor.eww", kWorkspaceOut}, {"Motor.ewp", kProjectOut}})},
        {"--no-clobber: another program's file under the project output's name before it is made",
         false,
         Existing::kKeep,
         {},
         "OpenOutput",
         2,
         put("Motor.ewp", "another program's"),
         "The output file Motor.ewp exists already and is kept as it is",
         WithTemplates({{"Motor.ewp", "another program's"}})},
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
         WithTemplates({{"Motor.eww", kWorkspaceOut}, {"Motor.ewp", kProjectOut}})},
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
         WithTemplates({{"Motor.eww", kWorkspaceOut}, {"Motor.ewp", "another program's"}})},
        {"a link to ProgA.eww in place of the project output after the workspace phase",
         false,
         Existing::kReplace,
         {},
         "Cut",
         2,
         link("ProgA.eww", "Motor.ewp"),
         "The output file Motor.ewp was removed or replaced by another program while it was written",
         WithTemplates({{"Motor.eww", kWorkspaceOut}, {"Motor.ewp", "(link to ProgA.eww)"}})},
        {"another program removes the workspace output while it is written",
         false,
         Existing::kReplace,
         {},
         "Write",
         1,
         [] { fs::remove("Motor.eww"); },
         "The output file Motor.eww was removed or replaced by another program while it was written",
         kTemplates},
        {"another program's file in place of the workspace output while it is written",
         false,
         Existing::kReplace,
         {{"Motor.eww", "the user's"}},
         "Write",
         1,
         put("Motor.eww", "another program's"),
         "The output file Motor.eww was removed or replaced by another program while it was written",
         WithTemplates({{"Motor.eww", "another program's"}})},
        {"a link to ProgA.eww under the project output's name before it is opened",
         false,
         Existing::kReplace,
         {},
         "OpenOutput",
         2,
         link("ProgA.eww", "Motor.ewp"),
         "The output file Motor.ewp is the template ProgA.eww itself; choose another project name",
         WithTemplates({{"Motor.ewp", "(link to ProgA.eww)"}})},
        {"a link to the workspace output under the project output's name before it is opened",
         false,
         Existing::kReplace,
         {{"Motor.eww", "the user's"}},
         "OpenOutput",
         2,
         link("Motor.eww", "Motor.ewp"),
         "The output files Motor.eww and Motor.ewp are one and the same file; choose another project name",
         WithTemplates({{"Motor.eww", "the user's"}, {"Motor.ewp", "(link to Motor.eww)"}})},
        {"a link to the made workspace output under the project output's name",
         false,
         Existing::kReplace,
         {},
         "OpenOutput",
         2,
         link("Motor.eww", "Motor.ewp"),
         "The output files Motor.eww and Motor.ewp are one and the same file; choose another project name",
         WithTemplates({{"Motor.ewp", "(link to Motor.eww)"}})},
        {"preview: a link to the workspace output while the preview looks",
         true,
         Existing::kReplace,
         {{"Motor.eww", "the user's"}},
         "OpenOutput",
         2,
         link("Motor.eww", "Motor.ewp"),
         "The output files Motor.eww and Motor.ewp are one and the same file; choose another project name",
         WithTemplates({{"Motor.eww", "the user's"}, {"Motor.ewp", "(link to Motor.eww)"}})},
        {"preview: a link to ProgA.eww while the preview looks",
         true,
         Existing::kReplace,
         {},
         "OpenOutput",
         2,
         link("ProgA.eww", "Motor.ewp"),
         "The output file Motor.ewp is the template ProgA.eww itself; choose another project name",
         WithTemplates({{"Motor.ewp", "(link to ProgA.eww)"}})},
#endif
    };
    for (const auto& c : cases) {
        const auto setUp = [&] {
            for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
            for (const auto& [name, bytes] : WithTemplates(c.before)) test::WriteBytes(name, bytes);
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

// Failures the system answers with, for a run and for a preview of it. Each
// row sets up the folder and the failures, runs the command, and compares
// the message and the folder; the preview must agree with the run wherever
// it can know the answer without writing.
TEST_F(RaceTest, WhatTheSystemAnswersIsToldAndLeavesNoFileBehind)
{
    const Files written = WithTemplates({{"Motor.eww", kWorkspaceOut}, {"Motor.ewp", kProjectOut}});
    // Where a run left alone opens the project output.
    for (const auto& [name, bytes] : kTemplates) test::WriteBytes(name, bytes);
    os::fault::StartCounting();
    ASSERT_EQ(Outcome(false, Existing::kReplace), "");
    const std::vector<std::string> names = os::fault::CallNames();
    os::fault::Stop();
    const auto second = std::find(std::find(names.begin(), names.end(), "OpenOutput") + 1, names.end(), "OpenOutput");
    ASSERT_NE(second, names.end());
    const long projectOpen = second - names.begin() + 1;
    const std::string removalFailed =
        ". Motor.eww, which this run made, could not be taken away again: "
        "File access denied";
    // Another LineWriter holds Motor.eww for the whole of the row, as
    // another run of Varnholm would.
    std::optional<LineWriter> holder;
    const struct {
        const char* what;
        Existing existing;
        Files before;  // besides the templates
        std::function<void(bool preview)> fail;
        std::string run, preview;  // messages, "" for success
        Files afterRun;
    } cases[] = {
#ifndef _WIN32
        // Locks 1 and 2 are the templates', 3 the workspace output's.
        {"another program locks the workspace output between its making and its lock",
         Existing::kReplace,
         {},
         [](bool) { os::fault::FailLocks(3, EAGAIN); },
         "I/O error 32",
         "",
         kTemplates},
        {"the same, and the made file cannot be taken away",
         Existing::kReplace,
         {},
         [&](bool preview) {
             if (preview) return;
             // The workspace output's open fails: its removal comes next,
             // where the project output's open would have come.
             os::fault::FailCall(projectOpen, 5);
             os::fault::FailLocks(3, EAGAIN);
         },
         "I/O error 32" + removalFailed,
         "",
         WithTemplates({{"Motor.eww", ""}})},
        {"a file system that keeps no locks (NFS without its lock manager)",
         Existing::kReplace,
         {},
         [](bool) { os::fault::FailLocks(0, ENOLCK); },
         "",
         "",
         written},
        {"a file system that keeps no locks, with outputs there",
         Existing::kReplace,
         {{"Motor.eww", "the user's"}, {"Motor.ewp", "the user's"}},
         [](bool) { os::fault::FailLocks(0, ENOLCK); },
         "",
         "",
         written},
#endif
        {"the project output fails to open and the made workspace output cannot be taken away",
         Existing::kReplace,
         {},
         [&](bool preview) {
             if (preview) return;
             os::fault::FailCall(projectOpen, 32);
             os::fault::AlsoFail(projectOpen + 1, 5);
         },
         "I/O error 32" + removalFailed,
         "",
         WithTemplates({{"Motor.eww", ""}})},
        {"the project output's open fails with a failure of another kind (no memory left) and the made "
         "workspace output cannot be taken away",
         Existing::kReplace,
         {},
         [&](bool preview) {
             if (preview) return;
             os::fault::ActAt(projectOpen, [] { throw std::bad_alloc(); });
             os::fault::AlsoFail(projectOpen + 1, 5);
         },
         "std::bad_alloc" + removalFailed,
         "",
         WithTemplates({{"Motor.eww", ""}})},
        {"--no-clobber: a directory stands under the workspace output's name",
         Existing::kKeep,
         {{"Motor.eww", "(directory)"}},
         [](bool) {},
         "The output file Motor.eww exists already and is kept as it is",
         "The output file Motor.eww exists already and is kept as it is",
         WithTemplates({{"Motor.eww", "(directory)"}})},
        {"--no-clobber: another program holds the workspace output",
         Existing::kKeep,
         {{"Motor.eww", "the user's"}},
         [&](bool) {
             holder.emplace();
             holder->Open("Motor.eww");
         },
         "The output file Motor.eww exists already and is kept as it is",
         "The output file Motor.eww exists already and is kept as it is",
         WithTemplates({{"Motor.eww", "the user's"}})},
    };
    for (const auto& c : cases) {
        for (const bool preview : {false, true}) {
            const std::string what = std::string(c.what) + (preview ? " (preview)" : " (run)");
            for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
            Files before = WithTemplates(c.before);
            for (const auto& [name, bytes] : before) {
                if (bytes == "(directory)") {
                    fs::create_directory(name);
                } else {
                    test::WriteBytes(name, bytes);
                }
            }
            const int handlesBefore = test::OpenHandleCount();
            c.fail(preview);
            EXPECT_EQ(Outcome(preview, c.existing), preview ? c.preview : c.run) << what;
            os::fault::Stop();
            holder.reset();
            EXPECT_EQ(Folder(), preview ? before : c.afterRun) << what;
            EXPECT_EQ(test::OpenHandleCount(), handlesBefore) << what;
        }
    }
}

}  // namespace
}  // namespace varnholm
