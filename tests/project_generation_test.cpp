#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "in_out_error.h"
#include "marker_search.h"
#include "project_generation.h"
#include "scratch_directory.h"

namespace varnholm {
namespace {

namespace fs = std::filesystem;

// Both templates keep CR LF line ends and hold lines without a marker, which must come through
// unchanged. The images line carries two markers, so it also shows that a line gets the name once.
const std::string kWorkspace = "[workspace]\r\nproject = base\\ProgA.ewp\r\nend\r\n";
const std::string kProject = "[project]\r\nprogram = out\\ProgA.d79\r\nimages = ProgA.sim ProgA.bin\r\nend\r\n";

// Every file of the working directory with its bytes.
std::map<std::string, std::string> Contents()
{
    // Sorted by name, so two snapshots compare equal whatever order the directory is listed in.
    std::map<std::string, std::string> contents;
    for (const auto& entry : fs::directory_iterator(".")) {
        const std::string name = entry.path().filename().string();
        // A directory gets a fixed text in place of bytes, so its presence still counts in a
        // comparison. A file that cannot be read counts as empty.
        contents[name] = entry.is_regular_file() ? test::ReadBytes(name).value_or("") : "(not a file)";
    }
    return contents;
}

// Names alone, for tests that check the bytes of the files at stake separately and only need to
// know that nothing was made or removed.
std::set<std::string> Listing()
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(".")) names.insert(entry.path().filename().string());
    return names;
}

class GenerationTest : public test::InScratchDirectory {
protected:
    void PutTemplates(const std::string& workspace = kWorkspace, const std::string& project = kProject)
    {
        test::WriteBytes("ProgA.eww", workspace);
        test::WriteBytes("ProgA.ewp", project);
    }

    // Runs the command expecting a file failure and returns it.
    EInOutError GenerateFailing(const std::string& name)
    {
        // Counted before the call and again in the handler, when unwinding has already destroyed
        // the generator's locals: a file still open then has leaked. An exception of an unrelated
        // type is not caught here and fails the test by itself.
        const int handlesBefore = test::OpenHandleCount();
        try {
            GenerateProjectFiles(name);
        } catch (const EInOutError& e) {
            EXPECT_EQ(test::OpenHandleCount(), handlesBefore) << "a handle was left open";
            return e;
        }
        ADD_FAILURE() << "no failure for " << name;
        // A function that returns a value cannot use the fatal assertions, so the failure is
        // recorded and code 0 returned, which matches none of the codes the callers expect (2, 3
        // and 5).
        return EInOutError(0, "");
    }
};

// The name goes directly before the marker: ProgA.ewp becomes ProgAMotor.ewp. On the images line
// .sim ranks before .bin, so ProgA.bin keeps its name. The templates are read back last to show
// that they were only read.
TEST_F(GenerationTest, WorkedExample)
{
    PutTemplates();
    EXPECT_EQ(GenerateProjectFiles("Motor"), "Motor.eww and .ewp files generated");
    EXPECT_EQ(test::ReadBytes("Motor.eww"), "[workspace]\r\nproject = base\\ProgAMotor.ewp\r\nend\r\n");
    EXPECT_EQ(test::ReadBytes("Motor.ewp"),
              "[project]\r\nprogram = out\\ProgAMotor.d79\r\nimages = ProgAMotor.sim ProgA.bin\r\nend\r\n");
    EXPECT_EQ(test::ReadBytes("ProgA.eww"), kWorkspace);
    EXPECT_EQ(test::ReadBytes("ProgA.ewp"), kProject);
}

TEST_F(GenerationTest, MarkerRulesLineByLine)
{
    const std::string longPrefix(300, 'p');
    const struct {
        const char* what;
        // An empty input is an empty template and must give an empty output. The line-break rows
        // fix these rules: a CR ends a line with or without an LF after it, an LF on its own is an
        // ordinary byte of the line, and each line is written with CR LF, even a last one that had
        // no break.
        std::string workspaceIn, projectIn, workspaceOut, projectOut;
    } cases[] = {
        {"name before the marker", "abc.ewp xyz\r\n", "", "abcMotor.ewp xyz\r\n", ""},
        {"only the first occurrence", "a.ewp b.ewp\r\n", "", "aMotor.ewp b.ewp\r\n", ""},
        {"capitals are no marker", "A.EWP\r\n", "X.D79 Y.BIN\r\n", "A.EWP\r\n", "X.D79 Y.BIN\r\n"},
        {"list order beats line order", "", "x.bin y.sim\r\n", "", "x.bin yMotor.sim\r\n"},
        {".d79 before .a79", "", "p.a79 q.d79\r\n", "", "p.a79 qMotor.d79\r\n"},
        {"the first marker of the list wins wherever it stands", "", "x.sim y.bin z.d79 w.d79 v.sim\r\n", "",
         "x.sim y.bin zMotor.d79 w.d79 v.sim\r\n"},
        {"its first occurrence, though a later marker stands between", "", "a.sim b.bin c.sim\r\n", "",
         "aMotor.sim b.bin c.sim\r\n"},
        {"a marker cut off by the line's end", "a.ew\r\n", "p.d7\r\nq.\r\n", "a.ew\r\n", "p.d7\r\nq.\r\n"},
        {"dots that start no marker", "", "a..b.c.bin\r\n", "", "a..b.cMotor.bin\r\n"},
        {"each project marker alone", "", "a.d79\r\nb.a79\r\nc.sim\r\nd.bin\r\n", "",
         "aMotor.d79\r\nbMotor.a79\r\ncMotor.sim\r\ndMotor.bin\r\n"},
        {"markers belong to their phase", "w.d79\r\n", "p.ewp\r\n", "w.d79\r\n", "p.ewp\r\n"},
        {"marker at the very start", ".ewp\r\n", ".bin\r\n", "Motor.ewp\r\n", "Motor.bin\r\n"},
        {"marker past column 300", longPrefix + ".ewp\r\n", "", longPrefix + "Motor.ewp\r\n", ""},
        {"empty templates", "", "", "", ""},
        {"no final line break", "a.ewp", "b", "aMotor.ewp\r\n", "b\r\n"},
        {"lone CR and LF", "a\rb.ewp\n\r\n", "", "a\r\nbMotor.ewp\n\r\n", ""},
        {"Ctrl-Z ends the template",
         "a.ewp\r\n\x1A"
         "b.ewp\r\n",
         "", "aMotor.ewp\r\n", ""},
        {"lines are never dropped", "\r\n\r\n.ewp\r\n\r\n", "", "\r\n\r\nMotor.ewp\r\n\r\n", ""},
    };
    // The outputs of one row are still there when the next row runs, so the order adds a check:
    // the 311 bytes written for the marker past column 300 must be gone after the empty templates
    // that follow.
    for (const auto& c : cases) {
        PutTemplates(c.workspaceIn, c.projectIn);
        GenerateProjectFiles("Motor");
        EXPECT_EQ(test::ReadBytes("Motor.eww"), c.workspaceOut) << c.what;
        EXPECT_EQ(test::ReadBytes("Motor.ewp"), c.projectOut) << c.what;
    }
}

// A line is a view into the reader's window, where the bytes after it may
// complete a marker: only the line itself counts.
TEST(InsertionPointTest, MarkersAreLookedForWithinTheLineOnly)
{
    constexpr std::string_view kUnlike[] = {"ab", ".x"};  // no first byte in common
    constexpr std::string_view kOtherSizes[] = {".abcde", ".ab"};
    constexpr std::string_view kNothing[] = {".ab", ""};  // the empty one is in every line, the empty line too
    constexpr auto npos = std::string_view::npos;
    const struct {
        std::string_view text;
        std::size_t lineSize;
        std::span<const std::string_view> markers;
        std::size_t position;
    } cases[] = {
        {"p.d79", 4, kProjectMarkers, npos},
        {".d79", 3, kProjectMarkers, npos},
        {"x.sim.d79", 8, kProjectMarkers, 1},
        {"x.sim.d79", 9, kProjectMarkers, 5},
        {"q.ab", 3, kUnlike, npos},
        {"q.ab", 4, kUnlike, 2},
        {"x.xab", 5, kUnlike, 3},
        // Four-byte markers are compared as one word: a difference in any
        // byte, and a marker that ends the line exactly.
        {"x.e79.d89.d7a.d78.d79", 21, kProjectMarkers, 17},
        {"p.d79", 5, kProjectMarkers, 1},
        {".d79", 4, kProjectMarkers, 0},
        {"x.abcdf.abcde", 13, kOtherSizes, 7},
        {"x.abcdf.abcde", 12, kOtherSizes, 1},
        {"x.a.ab", 5, kOtherSizes, npos},
        {"x.a.ab", 6, kOtherSizes, 3},
        {"x.ab", 4, kNothing, 1},
        {"xyz", 3, kNothing, 0},
        {"", 0, kNothing, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MarkerSearch(c.markers).InsertionPoint(c.text.substr(0, c.lineSize)), c.position)
            << c.text << " cut to " << c.lineSize;
    }
}

// The search reads a line a block of bytes at a time: a marker is found
// wherever it stands against the blocks' edges and the line's end, among
// ordinary dots, and only where it starts before `starts`. Every such line
// against a plain search, one marker at a time in list order.
TEST(FirstInTest, EveryPlaceOfAMarkerAmongDotsAgainstAPlainSearch)
{
    constexpr std::string_view kOtherSizes[] = {".abcde", ".ab"};
    const std::span<const std::string_view> lists[] = {kProjectMarkers, kWorkspaceMarkers, kOtherSizes};
    const auto plain = [](std::string_view text, std::size_t starts, std::size_t before,
                          std::span<const std::string_view> markers) {
        for (std::size_t i = 0; i < before; ++i) {
            const std::size_t at = text.find(markers[i]);
            if (at < starts) return MarkerSearch::Found{i, at};
        }
        return MarkerSearch::Found{before, std::string_view::npos};
    };
    for (const std::span<const std::string_view> markers : lists) {
        const MarkerSearch search(markers);
        for (std::size_t size = 0; size <= 70; ++size) {
            for (std::size_t at = 0; at <= size; ++at) {
                for (std::size_t which = 0; which < markers.size(); ++which) {
                    // Ordinary dots every seven bytes, a lower marker late.
                    std::string text(size, 'x');
                    for (std::size_t dot = 3; dot < size; dot += 7) text[dot] = '.';
                    const std::string_view low = markers.back();
                    if (size >= low.size() + 1) text.replace(size - low.size() - 1, low.size(), low);
                    const std::string_view marker = markers[which];
                    text.replace(at, std::min(marker.size(), size - at), marker.substr(0, size - at));
                    text.resize(size);
                    for (const std::size_t starts : {size, size - std::min<std::size_t>(size, 3)}) {
                        for (std::size_t before = 1; before <= markers.size(); ++before) {
                            const MarkerSearch::Found want = plain(text, starts, before, markers);
                            const MarkerSearch::Found got = search.FirstIn(text, starts, before);
                            ASSERT_EQ(got.index, want.index) << text << " starts " << starts << " before " << before;
                            ASSERT_EQ(got.position, want.position) << text << " starts " << starts;
                        }
                    }
                }
            }
        }
    }
}

// The copy of whole lines names the markers at a place with one compare
// against every marker of the list at once: a lane of the list answers for
// its marker alone, and lanes past a short list never answer without the
// first, also for four bytes of 0 where the markers start with 0.
TEST(MarkersAtTest, EveryMarkerAndNearMissAgainstAPlainCompare)
{
    using namespace std::string_view_literals;
    constexpr std::string_view kLedByZero[] = {"\0ab1"sv, "\0ab2"sv};
    const std::span<const std::string_view> lists[] = {kProjectMarkers, kWorkspaceMarkers, kLedByZero};
    for (const std::span<const std::string_view> markers : lists) {
        const MarkerSearch search(markers);
        ASSERT_TRUE(search.SearchesByBlock());
        const MarkerSearch::BlockScan scan = search.Scan();
        std::vector<std::string> places(markers.begin(), markers.end());
        for (const std::string_view marker : markers) places.push_back(std::string(marker.substr(0, 3)) + "x");
        places.push_back(std::string(4, '\0'));
        for (const std::string& place : places) {
            char bytes[16] = {};
            place.copy(bytes, place.size());
            const std::uint32_t lanes = scan.MarkersAt(bytes);
            for (std::size_t lane = 0; lane < MarkerSearch::kNoMarker; ++lane) {
                const bool want = lane < markers.size() ? place == markers[lane] : place == markers[0];
                EXPECT_EQ((lanes >> lane & 1) != 0, want)
                    << testing::PrintToString(place) << " lane " << lane << " of " << markers.size();
            }
        }
    }
}

// Inserting an empty name changes no byte here because the template lines already end in CR LF.
// The outputs' names are then the bare extensions.
TEST_F(GenerationTest, EmptyNameCopiesUnchangedToDotFiles)
{
    PutTemplates("a.ewp\r\n", "b.bin\r\n");
    EXPECT_EQ(GenerateProjectFiles(""), ".eww and .ewp files generated");
    EXPECT_EQ(test::ReadBytes(".eww"), "a.ewp\r\n");
    EXPECT_EQ(test::ReadBytes(".ewp"), "b.bin\r\n");
}

TEST_F(GenerationTest, ExistingOutputsAreReplacedWhole)
{
    PutTemplates("a.ewp\r\n", "b\r\n");
    // Far longer than the new content, so an output written over the old one without cutting it
    // would keep a tail of these bytes.
    test::WriteBytes("Motor.eww", std::string(5000, 'o'));
    test::WriteBytes("Motor.ewp", std::string(5000, 'o'));
    GenerateProjectFiles("Motor");
    EXPECT_EQ(test::ReadBytes("Motor.eww"), "aMotor.ewp\r\n");
    EXPECT_EQ(test::ReadBytes("Motor.ewp"), "b\r\n");
}

TEST_F(GenerationTest, DirectoryPartWritesIntoThatDirectoryAndInsertsTheNameAsTyped)
{
    PutTemplates("a.ewp\r\n", "b.sim\r\n");
    fs::create_directory("sub");
    // Both spellings must reach the same file, yet the text inserted keeps the separator as typed.
    // The two expected contents therefore differ, and outputs left from the first round cannot
    // pass for those of the second.
    for (const std::string name : {"sub\\Motor", "sub/Motor"}) {
        EXPECT_EQ(GenerateProjectFiles(name), name + ".eww and .ewp files generated");
        EXPECT_EQ(test::ReadBytes("sub/Motor.eww"), "a" + name + ".ewp\r\n") << name;
        EXPECT_EQ(test::ReadBytes("sub/Motor.ewp"), "b" + name + ".sim\r\n") << name;
    }
}

// A missing directory has its own code, 3, apart from the 2 of a missing file. The error names the
// workspace output with the backslash as typed, and the directory is not created to make the name
// work.
TEST_F(GenerationTest, MissingDirectoryIsAnInvalidFilename)
{
    PutTemplates();
    const EInOutError error = GenerateFailing("nodir\\Motor");
    EXPECT_EQ(error.ErrorCode(), 3);
    EXPECT_EQ(error.Message(), "Invalid filename");
    EXPECT_EQ(error.FileName(), "nodir\\Motor.eww");
    EXPECT_FALSE(fs::exists("nodir"));
}

// Both templates are opened before any output is made: a missing one, or one
// that cannot be read, changes no file, whatever the user had under the
// outputs' names.
TEST_F(GenerationTest, ATemplateThatCannotBeOpenedChangesNoFile)
{
    const struct {
        const char* what;
        bool workspaceTemplate;
        bool projectTemplate;
        const char* failingTemplate;
    } templates[] = {
        {"both templates missing", false, false, "ProgA.eww"},
        {"the workspace template missing", false, true, "ProgA.eww"},
        {"the project template missing", true, false, "ProgA.ewp"},
    };
    for (const auto& t : templates) {
        // Six rounds in all. When both templates are missing the workspace one is named, so it is
        // tried first; when only the project one is missing, the handle check in GenerateFailing
        // also covers the workspace template already opened.
        for (const bool outputsExist : {false, true}) {
            const std::string where = std::string(t.what) + (outputsExist ? ", outputs there" : ", no outputs");
            for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
            if (t.workspaceTemplate) test::WriteBytes("ProgA.eww", kWorkspace);
            if (t.projectTemplate) test::WriteBytes("ProgA.ewp", kProject);
            if (outputsExist) {
                test::WriteBytes("Motor.eww", "the user's workspace");
                test::WriteBytes("Motor.ewp", "the user's project");
            }
            const std::map<std::string, std::string> before = Contents();
            const EInOutError error = GenerateFailing("Motor");
            EXPECT_EQ(error.ErrorCode(), 2) << where;
            EXPECT_EQ(error.Message(), "File not found") << where;
            EXPECT_EQ(error.FileName(), t.failingTemplate) << where;
            EXPECT_EQ(Contents(), before) << where;
        }
    }
}

// The name exists, so the code is 5 and not the 2 of a missing file. One output is there
// beforehand and the other is not, which shows both that nothing is made and that nothing is
// emptied.
TEST_F(GenerationTest, TemplateThatIsADirectoryIsAccessDeniedAndChangesNoFile)
{
    fs::create_directory("ProgA.eww");
    test::WriteBytes("ProgA.ewp", kProject);
    test::WriteBytes("Motor.ewp", "the user's project");
    const EInOutError error = GenerateFailing("Motor");
    EXPECT_EQ(error.ErrorCode(), 5);
    EXPECT_EQ(error.Message(), "File access denied");
    EXPECT_FALSE(fs::exists("Motor.eww"));
    EXPECT_EQ(test::ReadBytes("Motor.ewp"), "the user's project");
}

// Sameness is decided by the file reached, not by the spelling of its name. For ProgA both outputs
// are templates and the workspace one is reported.
TEST_F(GenerationTest, RefusesANameWhoseOutputIsItsOwnTemplate)
{
    PutTemplates();
    fs::create_hard_link("ProgA.ewp", "Hard.ewp");
    struct Case {
        std::string name;
        std::string templateName;
    };
    std::vector<Case> cases = {
        {"ProgA", "ProgA.eww"},
        {"./ProgA", "ProgA.eww"},
        {".\\ProgA", "ProgA.eww"},
        {"Hard", "ProgA.ewp"},  // a hard link: only the project output is the template
    };
#ifndef _WIN32
    // Symbolic links need privileges on Windows; the identity check is the same.
    fs::create_symlink("ProgA.eww", "Soft.eww");
    cases.push_back({"Soft", "ProgA.eww"});
    // A link from one phase's output to the other phase's template.
    fs::create_symlink("ProgA.ewp", "Cross.eww");
    // Here the workspace output leads to the project template, so comparing each output with the
    // template of its own phase alone would let it through.
    cases.push_back({"Cross", "ProgA.ewp"});
#endif
    // Taken once the links exist, as they belong to the state that must not change.
    const std::set<std::string> before = Listing();
    for (const auto& c : cases) {
        try {
            GenerateProjectFiles(c.name);
            ADD_FAILURE() << c.name << " was accepted";
        } catch (const ETemplateOverwrite& e) {
            EXPECT_EQ(e.TemplateName(), c.templateName) << c.name;
            EXPECT_NE(e.Message().find(c.templateName), std::string::npos) << e.Message();
        }
        // Read after each name, since opening a link for writing would empty the template it leads
        // to.
        EXPECT_EQ(test::ReadBytes("ProgA.eww"), kWorkspace) << c.name;
        EXPECT_EQ(test::ReadBytes("ProgA.ewp"), kProject) << c.name;
        EXPECT_EQ(Listing(), before) << "no file may be made for " << c.name;
    }
}

// A template that is missing cannot be emptied, but creating the output
// would make an empty one that a later run reads as the template.
TEST_F(GenerationTest, RefusesATemplatesNameEvenWhenTheTemplateIsMissing)
{
    // The directory must exist for the paths through "sub" and back up to resolve. With no
    // template file to compare by identity, the refusal has to come from where the name leads.
    fs::create_directory("sub");
    std::vector<std::string> names = {"ProgA", "./ProgA", "sub/../ProgA", "sub\\..\\ProgA"};
#ifdef _WIN32
    names.push_back("PROGA");  // Windows compares names without regard to case
#endif
    for (const std::string& name : names) {
        EXPECT_THROW(GenerateProjectFiles(name), ETemplateOverwrite) << name;
        EXPECT_EQ(Listing(), std::set<std::string>{"sub"}) << "no file may be made for " << name;
    }
}

// If the two outputs were one file, the project text would replace the workspace text. Both links
// start from a file with known bytes, so a refusal that comes after opening it for writing would
// show as lost content.
TEST_F(GenerationTest, RefusesOutputsThatAreOneFile)
{
    PutTemplates();
    test::WriteBytes("Hard.eww", "kept");
    fs::create_hard_link("Hard.eww", "Hard.ewp");
    std::vector<std::string> names = {"Hard"};
#ifndef _WIN32
    test::WriteBytes("Soft.eww", "kept");
    fs::create_symlink("Soft.eww", "Soft.ewp");
    names.push_back("Soft");
#endif
    const std::set<std::string> before = Listing();
    for (const std::string& name : names) {
        try {
            GenerateProjectFiles(name);
            ADD_FAILURE() << name << " was accepted";
        } catch (const EOutputsSameFile& e) {
            // The message repeats the name the user typed, for the hard link and the symbolic link
            // alike.
            EXPECT_EQ(e.Message(), "The output files " + name + ".eww and " + name +
                                       ".ewp are one and the same file; choose another project name");
        }
        EXPECT_EQ(test::ReadBytes(name + ".eww"), "kept") << name;
        EXPECT_EQ(Listing(), before) << name;
    }
}

}  // namespace
}  // namespace varnholm
