// The texts both windows show: the title from the executable's name and the
// error box's full-stop rule.
#include <gtest/gtest.h>

#include <clocale>
#include <stdexcept>

#include "shell_texts.h"

namespace {

using varnholm::shell::ApplicationTitle;
using varnholm::shell::ErrorBoxText;
using varnholm::shell::ExceptionMessage;

// The wide form keeps every character; the lowering is the system's, here
// a stand-in that lowers ASCII only.
TEST(ApplicationTitle, FromAWideExecutableName)
{
    const auto lowerAscii = [](std::u16string_view text) {
        std::u16string lowered(text);
        for (char16_t& c : lowered) {
            if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
        }
        return lowered;
    };
    const struct {
        std::u16string path;
        std::u16string title;
    } cases[] = {
        {u"C:\\Tools\\CLONER.EXE", u"Cloner"},
        {u"C:\\x.y/my.tool.exe", u"my"},
        {u"C:\\Tools\\\u65E5\u672C.exe", u"\u65E5\u672C"},  // no Western code page holds these
        {u"\U0001D4D0BC.EXE", u"\U0001D4D0bc"},             // a first letter of two units
        {u"C:\\Tools\\", u""},
    };
    for (const auto& c : cases) EXPECT_EQ(ApplicationTitle(c.path, lowerAscii), c.title);
}

TEST(ApplicationTitle, FromTheExecutableName)
{
    const struct {
        const char* path;
        const char* title;
    } cases[] = {
        {"C:\\Tools\\CLONER.EXE", "Cloner"},
        {"my.tool.exe", "my"},
        {"/usr/local/bin/Varnholm", "Varnholm"},
        {"/opt/x.y/NAME", "Name"},
        {"C:\\x.y\\NAME.EXE", "Name"},
        {"mixed/dir\\SEPARATORS.exe", "Separators"},
        {"varnholm", "varnholm"},
        {"cLONER", "cloner"},
        {"X9-TOOL_2.exe", "X9-tool_2"},
        {"", ""},
        {"C:\\Tools\\", ""},
        {".hidden", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ApplicationTitle(c.path), c.title) << c.path;
}

// Letters beyond ASCII are lowered in the locale's own encoding; a byte the
// locale cannot decode is kept rather than dropped.
TEST(ApplicationTitle, LowersLettersOfTheLocale)
{
    const std::string previous = std::setlocale(LC_CTYPE, nullptr);
#ifdef _WIN32
    // The ANSI code page of Western Windows: one byte a letter.
    if (std::setlocale(LC_CTYPE, ".1252") == nullptr) GTEST_SKIP() << "no code page 1252 here";
    EXPECT_EQ(ApplicationTitle("C:\\\xC4"
                               "B\xD6.EXE"),
              "\xC4"
              "b\xF6");  // ÄBÖ -> Äbö
#else
    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "no UTF-8 locale here";
    EXPECT_EQ(ApplicationTitle("\xC3\x84"
                               "B\xC3\x96.EXE"),
              "\xC3\x84"
              "b\xC3\xB6");  // ÄBÖ -> Äbö
    EXPECT_EQ(ApplicationTitle("AB\xFF"
                               "C"),
              "Ab\xFF"
              "c");
#endif
    std::setlocale(LC_CTYPE, previous.c_str());
}

// In a double-byte code page a character's second byte may be that of a
// backslash: the name is found with the code page's own rules, not byte by
// byte.
TEST(ApplicationTitle, SecondBytesOfDoubleByteCharactersAreNoSeparators)
{
    const std::string previous = std::setlocale(LC_CTYPE, nullptr);
#ifdef _WIN32
    const char* const locale = ".932";
#else
    const char* const locale = "ja_JP.SJIS";
#endif
    if (std::setlocale(LC_CTYPE, locale) == nullptr) GTEST_SKIP() << "no Shift JIS locale here";
    // 表 is 0x95 0x5C and ソ 0x83 0x5C in code page 932.
    const struct {
        const char* path;
        const char* title;
    } cases[] = {
        {"C:\\Tools\\"
         "\x95\x5C"
         ".EXE",
         "\x95\x5C"},
        {"C:\\"
         "\x83\x5C"
         "\\"
         "\x95\x5C"
         "AB.exe",
         "\x95\x5C"
         "ab"},
        {"C:\\x\\"
         "\x83\x5C"
         "Z.y.exe",
         "\x83\x5C"
         "z"},
    };
    for (const auto& c : cases) EXPECT_EQ(ApplicationTitle(c.path), c.title) << c.path;
    std::setlocale(LC_CTYPE, previous.c_str());
}

TEST(ErrorBoxText, AddsAFullStopAfterCharactersThatSortAfterIt)
{
    const struct {
        const char* message;
        const char* text;
    } cases[] = {
        {"File not found", "File not found."},
        {"I/O error 32", "I/O error 32."},
        {"Already ends.", "Already ends."},
        {"Ends in a comma,", "Ends in a comma,"},
        {"Ends in a bang!", "Ends in a bang!"},
        {"Ends in a slash/", "Ends in a slash/."},
        {"Ends in a byte above ASCII \xE9", "Ends in a byte above ASCII \xE9."},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ErrorBoxText(c.message), c.text) << c.message;
}

TEST(ExceptionMessage, StandardExceptionsSayWhatTheyAreAndOthersAreUnknown)
{
    EXPECT_EQ(ExceptionMessage(std::make_exception_ptr(std::runtime_error("File not found"))), "File not found");
    EXPECT_EQ(ExceptionMessage(std::make_exception_ptr(42)), "Unknown error");
}

}  // namespace
