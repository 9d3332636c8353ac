// Names a user may type by accident: each either works as the name says or
// fails with a clear message, and nothing else is touched.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "file_rules.h"
#include "in_out_error.h"
#include "os_file.h"
#include "project_generation.h"
#include "scratch_directory.h"

namespace varnholm {
namespace {

namespace fs = std::filesystem;

std::set<std::string> Tree()
{
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(".")) names.insert(entry.path().generic_string());
    return names;
}

class BadNamesTest : public test::InScratchDirectory {
protected:
    void SetUp() override
    {
        fs::create_directory("work");
        fs::create_directory("up");
        test::WriteBytes("work/ProgA.eww", "w.ewp\r\n");
        test::WriteBytes("work/ProgA.ewp", "p.sim\r\n");
        fs::current_path("work");
    }
};

TEST_F(BadNamesTest, WorkingNamesWriteExactlyTheirTwoFiles)
{
    const struct {
        const char* what;
        std::string name;
        std::string directory;  // where the outputs land, from the working directory
        std::string fileStem;
    } cases[] = {
        {"empty", "", ".", ""},
        {"..-relative", "../up/Motor", "../up", "Motor"},
        {"..-relative with backslashes", "..\\up\\Motor2", "../up", "Motor2"},
        {"leading dash", "-rf", ".", "-rf"},
        {"not UTF-8", "\xff\xfe\x80", ".", "\xff\xfe\x80"},
#ifndef _WIN32
        {"tab and escape", "a\tb\x1b", ".", "a\tb\x1b"},
#endif
        {"leading and trailing spaces", " M ", ".", " M "},
    };
    for (const auto& c : cases) {
        fs::current_path("..");
        const std::set<std::string> before = Tree();
        fs::current_path("work");
        EXPECT_EQ(GenerateProjectFiles(c.name), c.name + ".eww and .ewp files generated") << c.what;
        const std::string stem = c.directory + "/" + c.fileStem;  // bytes, untouched by path conversions
        EXPECT_EQ(test::ReadBytes(stem + ".eww"), "w" + c.name + ".ewp\r\n") << c.what;
        EXPECT_EQ(test::ReadBytes(stem + ".ewp"), "p" + c.name + ".sim\r\n") << c.what;
        fs::current_path("..");
        std::set<std::string> after = Tree();
        for (const auto& name : before) after.erase(name);
        EXPECT_EQ(after.size(), 2u) << c.what << ": only the two outputs may be new";
        fs::current_path("work");
    }
}

TEST_F(BadNamesTest, NamesThatCannotBeFilesFailClearly)
{
    const struct {
        const char* what;
        std::string name;
        std::int32_t code;
    } cases[] = {
        {"embedded NUL", std::string("Mo\0tor", 6), 123},
        {"missing directory", "nowhere/Motor", 3},
        {"too long", std::string(300, 'x'), 206},
#ifdef _WIN32
        // Windows allows no control characters in file names.
        {"tab and escape", "a\tb\x1b", 123},
        // A colon that is no drive letter's would write into a hidden
        // stream: of a new empty file, or of the template itself.
        {"a stream of a file", "Motor:", 123},
        {"a stream of the template", "ProgA.eww:", 123},
        {"a named stream", "Motor:hidden", 123},
#endif
    };
    for (const auto& c : cases) {
        const std::set<std::string> before = Tree();
        try {
            GenerateProjectFiles(c.name);
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.ErrorCode(), c.code) << c.what;
            EXPECT_EQ(e.Message(), InOutErrorMessage(c.code)) << c.what;
        }
        EXPECT_EQ(Tree(), before) << c.what;
    }
}

// Windows opens a device for these names, whatever follows them: the bytes
// would vanish (NUL) or go to a port or the console. Elsewhere they are
// ordinary file names.
TEST_F(BadNamesTest, NamesOfWindowsDevices)
{
    const struct {
        std::string name;
        std::string device;
    } cases[] = {
        {"NUL", "NUL"}, {"nul", "NUL"}, {"Nul.x", "NUL"}, {"NUL ", "NUL"},  {"NUL.", "NUL"},
        {"CON", "CON"}, {"AUX", "AUX"}, {"COM1", "COM1"}, {"LPT1", "LPT1"}, {"conin$", "CONIN$"},
    };
    for (const auto& c : cases) {
        const std::set<std::string> before = Tree();
#ifdef _WIN32
        try {
            GenerateProjectFiles(c.name);
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const EDeviceName& e) {
            EXPECT_EQ(e.Message(), "The output file " + c.name + ".eww would be the device " + c.device +
                                       " of Windows, not a file; choose another project name");
        }
        EXPECT_EQ(Tree(), before) << c.name;
#else
        EXPECT_EQ(GenerateProjectFiles(c.name), c.name + ".eww and .ewp files generated");
        EXPECT_EQ(test::ReadBytes(c.name + ".eww"), "w" + c.name + ".ewp\r\n") << c.name;
        fs::remove(c.name + ".eww");
        fs::remove(c.name + ".ewp");
#endif
    }
    EXPECT_EQ(test::ReadBytes("ProgA.eww"), "w.ewp\r\n");
}

#ifdef _WIN32
// Below the name rules, the file layer itself writes only to files on a
// disk: whatever way a name reaches a device, nothing is written to it.
TEST_F(BadNamesTest, TheFileLayerOnWindowsOpensNoDeviceAsAnOutput)
{
    for (const std::string& name : {std::string("NUL"), std::string("\\\\.\\NUL")}) {
        for (const files::OutputMode mode :
             {files::OutputMode::kOpenOrCreate, files::OutputMode::kCreateNew, files::OutputMode::kLookOnly}) {
            os::UniqueFile file;
            bool created = false;
            EXPECT_EQ(files::OpenOutput(name, mode, *file.Receive(), created), os::win_error::kAccessDenied) << name;
            EXPECT_FALSE(file.IsOpen()) << name;
        }
    }
}
#endif

}  // namespace
}  // namespace varnholm
