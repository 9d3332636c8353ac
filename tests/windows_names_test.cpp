// The text rules by which Windows takes a name for a device or for a stream
// of a file. They are plain text, so every build tests them.
#include <gtest/gtest.h>

#include <string>

#include "windows_names.h"

namespace varnholm::windows_names {
namespace {

std::string Narrow(const std::u16string& text)
{
    std::string narrow;
    for (const char16_t c : text) narrow += c < 0x80 ? static_cast<char>(c) : '?';
    return narrow;
}

TEST(WindowsNamesTest, DevicesInAnyCaseWithAnyExtensionTrailingDotsOrSpaces)
{
    const struct {
        std::u16string path;
        std::u16string device;
    } cases[] = {
        {u"NUL.eww", u"NUL"},
        {u"nul.eww", u"NUL"},
        {u"Nul.x.eww", u"NUL"},
        {u"NUL..eww", u"NUL"},   // the name "NUL." with its trailing dot
        {u"NUL  .eww", u"NUL"},  // the name "NUL  " with trailing spaces
        {u"CON.ewp", u"CON"},
        {u"prn.eww", u"PRN"},
        {u"AUX.eww", u"AUX"},
        {u"COM1.eww", u"COM1"},
        {u"com0.eww", u"COM0"},
        {u"LPT9.eww", u"LPT9"},
        {u"lpt0.eww", u"LPT0"},
        {u"COM\u00B9.eww", u"COM\u00B9"},
        {u"LPT\u00B2.eww", u"LPT\u00B2"},
        {u"lpt\u00B3.eww", u"LPT\u00B3"},
        {u"CONIN$.eww", u"CONIN$"},
        {u"conout$.x.eww", u"CONOUT$"},
        {u"NUL", u"NUL"},
        {u"CON:", u"CON"},
        {u"sub\\NUL.eww", u"NUL"},  // the last component counts, wherever it lies
        {u"sub/deeper/Com3.eww", u"COM3"},
        {u"C:\\work\\aux.eww", u"AUX"},
        {u"C:nul.eww", u"NUL"},
        {u"\\\\?\\C:\\work\\con.eww", u"CON"},
        // Names that are files.
        {u"Motor.eww", u""},
        {u"NULL.eww", u""},
        {u"NU.eww", u""},
        {u"CON1.eww", u""},
        {u"COM.eww", u""},
        {u"COM10.eww", u""},
        {u"COM\u2074.eww", u""},  // only the superscripts 1, 2 and 3 count
        {u"LPTx.eww", u""},
        {u" NUL.eww", u""},  // leading spaces are kept, and make another name
        {u"xNUL.eww", u""},
        {u"NUL\\Motor.eww", u""},  // a directory component is no device
        {u"CONIN.eww", u""},
        {u".eww", u""},
        {u"", u""},
    };
    for (const auto& c : cases) EXPECT_EQ(DeviceName(c.path), c.device) << Narrow(c.path);
}

TEST(WindowsNamesTest, LongestComponentIsCountedBetweenSeparators)
{
    const struct {
        std::u16string path;
        std::size_t longest;
    } cases[] = {
        {u"", 0},
        {u"Motor.eww", 9},
        {u"ab\\abcd/abc", 4},
        {u"\\\\?\\C:\\" + std::u16string(255, u'x'), 255},
        {std::u16string(256, u'x') + u"\\x", 256},
    };
    for (const auto& c : cases) EXPECT_EQ(LongestComponent(c.path), c.longest) << Narrow(c.path);
}

// A colon belongs only to a drive letter, followed by the root of that
// drive: "C:Motor" is the current folder of drive C:, which the user never
// sees, and "\\.\C:" the volume itself.
TEST(WindowsNamesTest, AColonIsADriveRootsOnly)
{
    const struct {
        std::u16string path;
        bool stream;
    } cases[] = {
        {u"Motor.eww", false},
        {u"C:\\work\\Motor.eww", false},
        {u"c:/Motor.eww", false},
        {u"c:Motor.eww", true},
        {u"C:.eww", true},
        {u"\\\\.\\C:.eww", true},
        {u"\\\\?\\C:\\work\\Motor.eww", false},
        {u"\\\\.\\C:\\work\\Motor.eww", false},
        {u"Motor:.eww", true},
        {u"ProgA.eww:.eww", true},
        {u"Motor:stream.eww", true},
        {u"C:\\work\\Motor:.eww", true},
        {u"C::Motor.eww", true},
        {u"1:Motor.eww", true},       // no drive letter
        {u"sub\\C:Motor.eww", true},  // a drive only at the start
        {u":.eww", true},
    };
    for (const auto& c : cases) EXPECT_EQ(HasMisplacedColon(c.path), c.stream) << Narrow(c.path);
}

// Where a link or junction written in the system's own spelling leads: the
// same place, as a path, never as a name relative to the link's folder.
TEST(WindowsNamesTest, ASubstituteNameIsReadAsThePlaceItIs)
{
    const struct {
        std::u16string substitute;
        std::u16string path;
    } cases[] = {
        {u"\\??\\C:\\work\\target", u"C:\\work\\target"},
        {u"\\??\\UNC\\server\\share\\dir", u"\\\\server\\share\\dir"},
        {u"\\??\\unc\\server\\share", u"\\\\server\\share"},
        {u"\\??\\Volume{0b1c2d3e-0000-0000-0000-100000000000}\\dir",
         u"\\\\?\\Volume{0b1c2d3e-0000-0000-0000-100000000000}\\dir"},
        {u"relative\\target", u"relative\\target"},
        {u"\\\\server\\share", u"\\\\server\\share"},
        {u"\\??\\UNCx\\y", u"\\\\?\\UNCx\\y"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Narrow(SubstituteNameAsPath(c.substitute)), Narrow(c.path)) << Narrow(c.substitute);
}

}  // namespace
}  // namespace varnholm::windows_names
