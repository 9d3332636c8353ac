// The pages a user reads list every message the program can print, in its
// own words: a message added to the code and not to them fails here.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <string>

#include "command_line.h"
#include "in_out_error.h"

namespace varnholm {
namespace {

// A page's text as a reader sees it: troff's escapes and markup undone, and
// every run of white space one space, so that a message wrapped across lines
// is found whole.
std::string AsRead(const std::string& relativePath)
{
    std::ifstream in(std::string(VARNHOLM_SOURCE_DIR) + "/" + relativePath, std::ios::binary);
    EXPECT_TRUE(in) << relativePath;
    const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string text;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw.compare(i, 2, "\\-") == 0 || raw.compare(i, 2, "\\&") == 0 || raw.compare(i, 2, "\\e") == 0) {
            if (raw[i + 1] == '-') text += '-';
            if (raw[i + 1] == 'e') text += '\\';
            ++i;
        } else if (raw.compare(i, 4, "\\(en") == 0) {
            text += "\xE2\x80\x93";
            i += 3;
        } else if (raw[i] == '`' || raw[i] == '"') {
            // Markdown's code marks and troff's quotes are no part of a message.
        } else if (raw[i] == '\n' && i + 1 < raw.size() && raw[i + 1] == '.') {
            // A troff request on the next line: its name is markup, its words are text.
            const std::size_t end = raw.find_first_of(" \n", i + 1);
            i = (end == std::string::npos ? raw.size() : end) - 1;
            text += ' ';
        } else if (std::isspace(static_cast<unsigned char>(raw[i]))) {
            if (text.empty() || text.back() != ' ') text += ' ';
        } else {
            text += raw[i];
        }
    }
    return text;
}

TEST(UserPagesTest, EveryMessageIsOnEveryPageAUserReads)
{
    for (const char* page :
         {"README.md", "cmake/windows/README.txt", "cli/varnholm-cli.h2m", "shell/qt/Varnholm.1.in"}) {
        const std::string text = AsRead(page);
        for (const std::string& message : EveryMessage()) {
            EXPECT_NE(text.find(message), std::string::npos) << page << " lacks: " << message;
        }
    }
}

// A new version is told where users look for it.
// The command line's manual page lists every usage message too.
TEST(UserPagesTest, EveryUsageMessageIsOnTheCommandLinesPage)
{
    const std::string text = AsRead("cli/varnholm-cli.h2m");
    for (const std::string& message : cli::EveryUsageMessage()) {
        EXPECT_NE(text.find(message), std::string::npos) << "cli/varnholm-cli.h2m lacks: " << message;
    }
}

TEST(UserPagesTest, TheVersionIsOnThePagesThatNameIt)
{
    const std::string version = VARNHOLM_VERSION;
    const struct {
        const char* page;
        std::string text;
    } cases[] = {
        {"README.md", "Version " + version},
        {"README.md", "varnholm_" + version + "_amd64.deb"},
        {"CHANGELOG.md", "## [" + version + "] - "},
        {"docs/windows.md", "varnholm-" + version + "-win64.zip"},
    };
    for (const auto& c : cases) EXPECT_NE(AsRead(c.page).find(c.text), std::string::npos) << c.page << ": " << c.text;
}

}  // namespace
}  // namespace varnholm
