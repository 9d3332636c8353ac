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
#include <chrono>
#include <csignal>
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
#include "os_process.h"
#include "project_generation.h"
#include "project_preview.h"
#include "scratch_directory.h"
#include "silent_listener.h"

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

// The message of what the run or preview threw, or "" for success.
std::string Outcome(bool preview, Existing existing)
{
    try {
        if (preview) {
            test::SilentListener listener;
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

// The calls through the file layer of a run left alone, with the templates
// put in place: where a row's moment lies.
std::vector<std::string> CallsOfARunLeftAlone()
{
    for (const auto& [name, bytes] : kTemplates) test::WriteBytes(name, bytes);
    os::fault::StartCounting();
    EXPECT_EQ(Outcome(false, Existing::kReplace), "");
    std::vector<std::string> names = os::fault::CallNames();
    os::fault::Stop();
    return names;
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

#ifndef _WIN32
// Another program, through a lock that only advises or where the file system
// keeps none, writes a template while it is read: what is made of it then
// matches neither its old bytes nor its new ones. Run and preview fail with
// the template named, never a success; the run's outputs are as after a
// failed read. The change is made by a process of its own (dd), at the moment
// the test's hook names.
TEST_F(RaceTest, ATemplateChangedWhileItIsReadIsNeverASuccess)
{
    // Lines like a project file's, the name on some; well past a few loads.
    std::string lines;
    for (int i = 0; lines.size() < 3000; ++i) {
        lines += "  <unit name=\"part" + std::to_string(i) + "\" file=\"src/part" + std::to_string(i) +
                 (i % 5 == 0 ? ".d79" : ".txt") + "\" version=\"1.2." + std::to_string(i) + "\"/>\r\n";
    }
    // A line longer than the reader's window, whose stretch from its .a79
    // on waits for the .d79 behind it and is read again from the template.
    const std::string longLine = "x.a79 " + std::string(9000, 'y') + " .d79 end\r\n";
    // Another process's command, run by the shell.
    const auto shell = [](const std::string& command) {
        return [=] { ASSERT_EQ(std::system(command.c_str()), 0) << command; };
    };
    const auto overwrite = [&](const char* file, std::size_t offset) {
        return shell("printf ZZZZ | dd of=" + std::string(file) + " status=none bs=1 seek=" + std::to_string(offset) +
                     " conv=notrunc");
    };
    const auto cut = [&](const char* file, std::size_t size) {
        return shell("dd of=" + std::string(file) + " status=none bs=1 count=0 seek=" + std::to_string(size));
    };
    const struct {
        const char* what;
        std::string workspace;
        std::string project;
        const char* call;  // the moment: just before the n-th call of this name
        int occurrence;
        std::function<void()> change;
        const char* changed;  // the template named
    } cases[] = {
        {"bytes of ordinary lines written over, the size kept", "w.ewp\r\n", lines, "Read", 4,
         overwrite("ProgA.ewp", 2000), "ProgA.ewp"},
        {"ordinary lines appended to", "w.ewp\r\n", lines, "Read", 4, shell("printf 'more.d79\\r\\n' >> ProgA.ewp"),
         "ProgA.ewp"},
        {"ordinary lines cut short", "w.ewp\r\n", lines, "Read", 4, cut("ProgA.ewp", 500), "ProgA.ewp"},
        {"the workspace template written over, the size kept", lines, "p.d79\r\n", "Read", 2,
         overwrite("ProgA.eww", 1000), "ProgA.eww"},
        {"a long line's waiting stretch written over before it is read again", "w.ewp\r\n", lines + longLine, "ReadAt",
         1, overwrite("ProgA.ewp", lines.size() + 100), "ProgA.ewp"},
        {"a long line's waiting stretch cut away before it is read again", "w.ewp\r\n", lines + longLine, "ReadAt", 1,
         cut("ProgA.ewp", lines.size() + 10), "ProgA.ewp"},
    };
    for (const bool preview : {false, true}) {
        for (const auto& c : cases) {
            const std::string where = std::string(c.what) + (preview ? ", preview" : ", run");
            const auto setUp = [&] {
                for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
                test::WriteBytes("ProgA.eww", c.workspace);
                test::WriteBytes("ProgA.ewp", c.project);
                // As a template mostly is: written some time before it is read.
                for (const char* name : {"ProgA.eww", "ProgA.ewp"}) {
                    fs::last_write_time(name, fs::last_write_time(name) - std::chrono::hours(1));
                }
            };
            setUp();
            os::fault::StartCounting();
            ASSERT_EQ(Outcome(preview, Existing::kReplace), "") << where << ": left alone";
            const std::vector<std::string> names = os::fault::CallNames();
            os::fault::Stop();
            long moment = 0;
            for (int seen = 0; moment < static_cast<long>(names.size()) && seen < c.occurrence; ++moment) {
                if (names[static_cast<std::size_t>(moment)] == c.call) ++seen;
            }
            ASSERT_EQ(names[static_cast<std::size_t>(moment - 1)], c.call) << where;

            setUp();
            const int handlesBefore = test::OpenHandleCount();
            os::fault::ActAt(moment, c.change);
            EXPECT_EQ(Outcome(preview, Existing::kReplace),
                      "The template " + std::string(c.changed) +
                          " was changed by another program while it was read; run again once nothing writes it")
                << where;
            os::fault::Stop();
            EXPECT_EQ(test::OpenHandleCount(), handlesBefore) << where;
            if (preview) {
                EXPECT_FALSE(fs::exists("Motor.eww")) << where;
                EXPECT_FALSE(fs::exists("Motor.ewp")) << where;
            } else if (std::string_view(c.changed) == "ProgA.eww") {
                // The project phase never began: its output, made and never
                // cut, is gone again.
                EXPECT_TRUE(fs::exists("Motor.eww")) << where;
                EXPECT_FALSE(fs::exists("Motor.ewp")) << where;
            } else {
                EXPECT_EQ(test::ReadBytes("Motor.eww"), "wMotor.ewp\r\n") << where;
                EXPECT_TRUE(fs::exists("Motor.ewp")) << where;
            }
        }
    }
}
#endif

// Failures the system answers with, for a run and for a preview of it. Each
// row sets up the folder and the failures, runs the command, and compares
// the message and the folder; the preview must agree with the run wherever
// it can know the answer without writing.
TEST_F(RaceTest, WhatTheSystemAnswersIsToldAndLeavesNoFileBehind)
{
    const Files written = WithTemplates({{"Motor.eww", kWorkspaceOut}, {"Motor.ewp", kProjectOut}});
    // Where a run left alone opens the project output.
    const std::vector<std::string> names = CallsOfARunLeftAlone();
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

#ifndef _WIN32
// Another run opens the workspace output in the moment between its making
// and its lock, writes it whole, tells its user "generated", and holds the
// project output still: this run then fails, and takes away nothing that
// another has written since it made it. (On Windows the file is locked as it
// is made.)
TEST_F(RaceTest, ARunNeverTakesAwayAFileAnotherWroteSinceItWasMade)
{
    for (const auto& [name, bytes] : kTemplates) test::WriteBytes(name, bytes);
    std::optional<LineWriter> other;
    // Locks 1 and 2 are the templates', 3 the workspace output's.
    os::fault::ActAtLock(3, [&] {
        test::WriteBytes("Motor.eww", "the other run's workspace\r\n");
        other.emplace();
        other->Open("Motor.ewp");
    });
    EXPECT_EQ(Outcome(false, Existing::kReplace), "I/O error 32");
    os::fault::Stop();
    other.reset();
    EXPECT_EQ(Folder(), WithTemplates({{"Motor.eww", "the other run's workspace\r\n"}, {"Motor.ewp", ""}}));
}
#endif

#ifndef _WIN32
// The folder of the name is moved away and another made in its place while
// the workspace output is written: the run fails, and the project output it
// had made, now in the moved folder, is taken away there, not left behind
// unmentioned. (Windows lets no program move a folder with files open.)
TEST_F(RaceTest, AnOutputMadeInAFolderMovedMeanwhileIsTakenAwayWhereItIs)
{
    for (const auto& [name, bytes] : kTemplates) test::WriteBytes(name, bytes);
    fs::create_directory("sub");
    os::fault::StartCounting();
    ASSERT_NO_THROW(GenerateProjectFiles("sub/Motor"));
    const std::vector<std::string> names = os::fault::CallNames();
    os::fault::Stop();
    fs::remove_all("sub");
    fs::create_directory("sub");
    // The workspace template's second read, which finds its end.
    const auto firstRead = std::find(names.begin(), names.end(), "Read");
    ASSERT_NE(firstRead, names.end());
    os::fault::ActAt(firstRead - names.begin() + 2, [] {
        fs::rename("sub", "sub.old");
        fs::create_directory("sub");
    });
    try {
        GenerateProjectFiles("sub/Motor");
        ADD_FAILURE() << "a success";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(),
                  "The output file sub/Motor.eww was removed or replaced by another program while it was written");
    }
    os::fault::Stop();
    EXPECT_TRUE(fs::is_empty("sub"));
    EXPECT_EQ(test::ReadBytes("sub.old/Motor.eww"), "wsub/Motor.ewp\r\n");
    EXPECT_FALSE(fs::exists("sub.old/Motor.ewp")) << "made by the run and left behind";
}
#endif

// A signal that asks the run to stop (os_process.h) is heard at the next
// read or cut: the run ends there as a failed write ends, and says which
// output holds only part of its lines, or which was not written yet. An
// output this run made and wrote nothing into is taken away.
TEST_F(RaceTest, AStopAskedForEndsTheRunAsAFailureDoes)
{
    const Files written = WithTemplates({{"Motor.eww", kWorkspaceOut}, {"Motor.ewp", kProjectOut}});
    const std::vector<std::string> names = CallsOfARunLeftAlone();
    // The call number of the `nth` call of that name.
    const auto moment = [&](const std::string& call, int nth) {
        long number = 0;
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (names[i] == call && --nth == 0) number = static_cast<long>(i) + 1;
        }
        return number;
    };
    const std::string stopped = "The run was stopped by SIGTERM";
    const struct {
        const char* what;
        long at;
        Files before;  // besides the templates
        std::string message;
        Files after;
    } cases[] = {
        {"before the workspace output is cut",
         moment("Cut", 1),
         {},
         stopped + " before Motor.eww was written",
         kTemplates},
        {"the same, with outputs there",
         moment("Cut", 1),
         {{"Motor.eww", "the user's"}, {"Motor.ewp", "the user's"}},
         stopped + " before Motor.eww was written",
         WithTemplates({{"Motor.eww", "the user's"}, {"Motor.ewp", "the user's"}})},
        {"at the workspace template's first read",
         moment("Read", 1),
         {},
         stopped + " before Motor.eww was written",
         kTemplates},
        {"the same, with outputs there",
         moment("Read", 1),
         {{"Motor.eww", "the user's"}, {"Motor.ewp", "the user's"}},
         stopped + "; Motor.eww holds only part of its lines",
         WithTemplates({{"Motor.eww", ""}, {"Motor.ewp", "the user's"}})},
        {"before the project output is cut",
         moment("Cut", 2),
         {},
         stopped + " before Motor.ewp was written",
         WithTemplates({{"Motor.eww", kWorkspaceOut}})},
        {"at the project template's first read, with a project output there",
         moment("Read", 3),
         {{"Motor.ewp", "the user's"}},
         stopped + "; Motor.ewp holds only part of its lines",
         WithTemplates({{"Motor.eww", kWorkspaceOut}, {"Motor.ewp", ""}})},
        {"at the project template's last read: what was read is written, but the end was not seen",
         moment("Read", 4),
         {},
         stopped + "; Motor.ewp holds only part of its lines",
         written},
    };
    for (const auto& c : cases) {
        ASSERT_GT(c.at, 0) << c.what;
        for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
        for (const auto& [name, bytes] : WithTemplates(c.before)) test::WriteBytes(name, bytes);
        os::fault::ActAt(c.at, [] { os::stopSignal = SIGTERM; });
        EXPECT_EQ(Outcome(false, Existing::kReplace), c.message) << c.what;
        os::fault::Stop();
        os::stopSignal = 0;
        EXPECT_EQ(Folder(), c.after) << c.what;
    }
}

}  // namespace
}  // namespace varnholm
