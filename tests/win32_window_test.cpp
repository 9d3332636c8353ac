// Drives the real Win32 main window and reads the real message boxes, under
// Wine or on Windows. Keys go in through SendInput, as a user's would, and
// the boxes are read and closed from a timer that their own modal loop runs.
#include <gtest/gtest.h>

#include <windows.h>

#include <oleacc.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "Unit1.h"
#include "application.h"
#include "line_files.h"
#include "program.h"
#include "scratch_directory.h"

// This test program's own operator new: it can fail one chosen allocation,
// as a system out of memory would.
namespace {
long allocationsUntilFailure = 0;  // 0: none fails
}  // namespace

void* operator new(std::size_t size)
{
    if (allocationsUntilFailure > 0 && --allocationsUntilFailure == 0) throw std::bad_alloc();
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}

namespace {

namespace fs = std::filesystem;
using varnholm::test::ReadBytes;
using varnholm::test::WriteBytes;

const char* const kTitle = "Cloner";
// How long a test waits for what it waits for before it calls it missing: a
// bound for a hung program, never a speed any machine must reach. Under
// emulation or on a loaded machine a window can take seconds to come.
constexpr auto kPatience = std::chrono::seconds(120);

std::string ClassOf(HWND window)
{
    char name[64] = {};
    ::GetClassNameA(window, name, sizeof name);
    return name;
}

std::string TextOf(HWND window)
{
    // WM_GETTEXT reaches controls of other processes too, unlike GetWindowText.
    char text[512] = {};
    DWORD_PTR ignored = 0;
    ::SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000,
                          &ignored);
    return text;
}

// Enumeration callbacks are named functions: on 32-bit Windows they must be
// __stdcall, which a lambda cannot be made.
BOOL CALLBACK CollectChild(HWND child, LPARAM list)
{
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
    return TRUE;
}

std::vector<HWND> Children(HWND parent)
{
    std::vector<HWND> children;
    ::EnumChildWindows(parent, &CollectChild, reinterpret_cast<LPARAM>(&children));
    return children;
}

RECT ClientRectOf(HWND control)
{
    RECT rect{};
    ::GetWindowRect(control, &rect);
    ::MapWindowPoints(HWND_DESKTOP, ::GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

::testing::AssertionResult RectIs(const RECT& rect, int left, int top, int width, int height)
{
    if (rect.left == left && rect.top == top && rect.right - rect.left == width && rect.bottom - rect.top == height) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "(" << rect.left << "," << rect.top << ") " << rect.right - rect.left << "x"
                                         << rect.bottom - rect.top << " instead of (" << left << "," << top << ") "
                                         << width << "x" << height;
}

POINT WorkAreaCentre()
{
    RECT area{};
    ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    return {(area.left + area.right) / 2, (area.top + area.bottom) / 2};
}

// What a message box showed: everything a user can see of it.
struct SeenBox {
    bool shown = false;
    std::string caption;
    std::wstring wideCaption;  // as the box has it, beyond the code page
    std::string text;          // the first line: the message
    std::string where;         // the error box's second line
    bool stopIcon = false;
    bool anyIcon = false;
    std::vector<std::string> buttons;
    POINT centre{};
    HWND owner = nullptr;
    bool mainWindowEnabled = true;
    bool closedByKey = false;
};

SeenBox ReadBox(HWND box)
{
    SeenBox seen;
    seen.shown = true;
    char caption[256] = {};
    ::GetWindowTextA(box, caption, sizeof caption);
    seen.caption = caption;
    wchar_t wideCaption[256] = {};
    ::GetWindowTextW(box, wideCaption, 256);
    seen.wideCaption = wideCaption;
    seen.text = TextOf(::GetDlgItem(box, 0xFFFF));
    if (const std::size_t lineEnd = seen.text.find('\n'); lineEnd != std::string::npos) {
        seen.where = seen.text.substr(lineEnd + 1);
        seen.text.erase(lineEnd);
        if (!seen.text.empty() && seen.text.back() == '\r') seen.text.pop_back();
    }
    const HICON stop = ::LoadIconA(nullptr, IDI_HAND);
    for (HWND child : Children(box)) {
        if (!::IsWindowVisible(child)) continue;
        const std::string kind = ClassOf(child);
        if (kind == "Button") seen.buttons.push_back(TextOf(child));
        if (kind == "Static" && (::GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
            const auto icon = reinterpret_cast<HICON>(::SendMessageA(child, STM_GETICON, 0, 0));
            seen.anyIcon = seen.anyIcon || icon != nullptr;
            seen.stopIcon = seen.stopIcon || icon == stop;
        }
    }
    RECT rect{};
    ::GetWindowRect(box, &rect);
    seen.centre = {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    seen.owner = ::GetWindow(box, GW_OWNER);
    return seen;
}

BOOL CALLBACK FindVisibleBox(HWND window, LPARAM result)
{
    if (::IsWindowVisible(window) && ClassOf(window) == "#32770") {
        *reinterpret_cast<HWND*>(result) = window;
        return FALSE;
    }
    return TRUE;
}

HWND VisibleBoxOfThisThread()
{
    HWND found = nullptr;
    ::EnumThreadWindows(::GetCurrentThreadId(), &FindVisibleBox, reinterpret_cast<LPARAM>(&found));
    return found;
}

void PressKey(WORD key, bool shift = false)
{
    std::vector<INPUT> inputs;
    const auto add = [&](WORD vk, DWORD flags) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = vk;
        input.ki.dwFlags = flags;
        inputs.push_back(input);
    };
    if (shift) add(VK_SHIFT, 0);
    add(key, 0);
    add(key, KEYEVENTF_KEYUP);
    if (shift) add(VK_SHIFT, KEYEVENTF_KEYUP);
    ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

// The names in the working directory, recursively.
std::set<std::string> Listing()
{
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(".")) names.insert(entry.path().generic_string());
    return names;
}

// Watches for a message box while it is armed; when one is up and has the
// focus, records it and presses `closeKey` in it, as a user would. A box the
// key does not close is closed anyway after a while, so a test fails rather
// than hangs.
class BoxWatcher {
public:
    explicit BoxWatcher(WORD closeKey = VK_RETURN) : closeKey_(closeKey)
    {
        current_ = this;
        timer_ = ::SetTimer(nullptr, 0, 10, &Tick);
    }
    ~BoxWatcher()
    {
        ::KillTimer(nullptr, timer_);
        current_ = nullptr;
    }
    BoxWatcher(const BoxWatcher&) = delete;
    BoxWatcher& operator=(const BoxWatcher&) = delete;

    const SeenBox& Seen() const { return seen_; }

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD)
    {
        if (current_ != nullptr) current_->Poll();
    }

    void Poll()
    {
        const HWND box = VisibleBoxOfThisThread();
        if (box == nullptr) return;
        if (box_ != box) {
            // Read it once it has the focus, so that the key goes to it.
            if (::GetForegroundWindow() != box || !::IsChild(box, ::GetFocus())) return;
            box_ = box;
            seen_ = ReadBox(box);
            seen_.mainWindowEnabled = Form1 != nullptr && ::IsWindowEnabled(Form1->Handle());
            seen_.closedByKey = true;
            PressKey(closeKey_);
            ticksSincePress_ = 0;
        } else if (++ticksSincePress_ > 200) {
            seen_.closedByKey = false;
            ::PostMessageA(box, WM_COMMAND, IDOK, 0);
        }
    }

    static inline BoxWatcher* current_ = nullptr;
    WORD closeKey_;
    UINT_PTR timer_ = 0;
    HWND box_ = nullptr;
    int ticksSincePress_ = 0;
    SeenBox seen_;
};

class Win32WindowTest : public varnholm::test::InScratchDirectory {
protected:
    void SetUp() override
    {
        WriteBytes("ProgA.eww", "w.ewp\r\n");
        WriteBytes("ProgA.ewp", "p.sim\r\n");
        const HINSTANCE instance = ::GetModuleHandleA(nullptr);
        application_ = std::make_unique<TApplication>(instance);
        application_->SetTitle(kTitle);
        form_ = std::make_unique<TForm1>(instance, *application_);
        Form1 = form_.get();
        form_->Show();
        ASSERT_TRUE(PumpUntil([this] { return ::GetForegroundWindow() == Form().Handle(); }))
            << "the main window never became active";
    }

    void TearDown() override
    {
        form_.reset();
        Form1 = nullptr;
        application_.reset();
        // The closed window asked the loop to end; no loop runs here to take it.
        MSG message;
        while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {}
    }

    TForm1& Form() { return *form_; }

    // Runs the message loop until `done` holds; false if it never does.
    bool PumpUntil(const std::function<bool()>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (std::chrono::steady_clock::now() < deadline) {
            application_->ProcessMessages();
            if (done()) return true;
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
        }
        return false;
    }

    void PumpFor(std::chrono::milliseconds duration)
    {
        const auto end = std::chrono::steady_clock::now() + duration;
        PumpUntil([&] { return std::chrono::steady_clock::now() >= end; });
    }

    // Does `action`, then runs the loop until a box has come and gone.
    SeenBox WithBox(const std::function<void()>& action, WORD closeKey = VK_RETURN)
    {
        BoxWatcher watcher(closeKey);
        action();
        PumpUntil([&] { return watcher.Seen().shown && VisibleBoxOfThisThread() == nullptr; });
        return watcher.Seen();
    }

    void SetName(const std::string& name) { ::SetWindowTextA(Form().Edit1, name.c_str()); }

    void Focus(HWND control)
    {
        ::SetFocus(control);
        PumpUntil([&] { return ::GetFocus() == control; });
    }

    std::unique_ptr<TApplication> application_;
    std::unique_ptr<TForm1> form_;
};

TEST_F(Win32WindowTest, LayoutMatchesTheStoredForm)
{
    RECT frame{};
    ::GetWindowRect(Form().Handle(), &frame);
    EXPECT_TRUE(RectIs(frame, 200, 108, 236, 151)) << "outer frame on the screen";
    char caption[64] = {};
    ::GetWindowTextA(Form().Handle(), caption, sizeof caption);
    EXPECT_STREQ(caption, "Varnholm");
    EXPECT_TRUE(RectIs(ClientRectOf(Form().Edit1), 64, 32, 121, 21)) << "Edit1";
    EXPECT_EQ(TextOf(Form().Edit1), "ProjectName");
    EXPECT_TRUE(RectIs(ClientRectOf(Form().Button1), 80, 80, 75, 25)) << "Button1";
    EXPECT_EQ(TextOf(Form().Button1), "Do It");
    EXPECT_EQ(ClassOf(Form().Edit1), "Edit");
    EXPECT_EQ(ClassOf(Form().Button1), "Button");

    const LONG style = ::GetWindowLongA(Form().Handle(), GWL_STYLE);
    for (const LONG bit : {WS_CAPTION, WS_THICKFRAME, WS_SYSMENU, WS_MINIMIZEBOX, WS_MAXIMIZEBOX}) {
        EXPECT_EQ(style & bit, bit) << std::hex << bit;
    }
    EXPECT_FALSE(::IsZoomed(Form().Handle()));
    EXPECT_FALSE(::IsIconic(Form().Handle()));
    EXPECT_EQ(::GetMenu(Form().Handle()), nullptr);
    EXPECT_EQ(::GetWindowLongA(Form().Button1, GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON) << "not a default button";

    // The font asked for, and the one the system really gave.
    for (HWND control : {Form().Edit1, Form().Button1}) {
        const auto font = reinterpret_cast<HFONT>(::SendMessageA(control, WM_GETFONT, 0, 0));
        LOGFONTA asked{};
        ASSERT_EQ(::GetObjectA(font, sizeof asked, &asked), static_cast<int>(sizeof asked));
        EXPECT_STREQ(asked.lfFaceName, "MS Sans Serif");
        EXPECT_EQ(asked.lfHeight, -11);
        EXPECT_EQ(asked.lfWeight, FW_NORMAL);
        EXPECT_FALSE(asked.lfItalic || asked.lfUnderline || asked.lfStrikeOut);
        const HDC dc = ::GetDC(control);
        const HGDIOBJ previous = ::SelectObject(dc, font);
        char face[LF_FACESIZE] = {};
        ::GetTextFaceA(dc, sizeof face, face);
        TEXTMETRICA metrics{};
        ::GetTextMetricsA(dc, &metrics);
        ::SelectObject(dc, previous);
        ::ReleaseDC(control, dc);
        EXPECT_STREQ(face, "MS Sans Serif");
        EXPECT_EQ(metrics.tmHeight, 13) << "the text height the layout was made for";
    }
}

// What a screen reader asks the system for: the field's accessible object. It
// has no label to be named by, so it is named; its role and value stay the
// system's.
TEST_F(Win32WindowTest, AScreenReaderHearsTheFieldsName)
{
    IAccessible* field = nullptr;
    ASSERT_EQ(::AccessibleObjectFromWindow(Form().Edit1, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                           reinterpret_cast<void**>(&field)),
              S_OK);
    const std::unique_ptr<IAccessible, void (*)(IAccessible*)> owned(field, [](IAccessible* a) { a->Release(); });
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    // A string the system returns, freed; "(none)" where it returned none.
    const auto text = [&](HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, BSTR*)) {
        BSTR string = nullptr;
        const HRESULT result = (field->*get)(self, &string);
        std::wstring copy = result == S_OK && string != nullptr ? string : L"(none)";
        ::SysFreeString(string);
        return copy;
    };
    EXPECT_EQ(text(&IAccessible::get_accName), L"Project name");
    VARIANT role{};
    EXPECT_EQ(field->get_accRole(self, &role), S_OK);
    EXPECT_EQ(role.vt, VT_I4);
    EXPECT_EQ(role.lVal, ROLE_SYSTEM_TEXT);
    SetName("Motor");
    EXPECT_EQ(text(&IAccessible::get_accValue), L"Motor");
}

TEST_F(Win32WindowTest, ButtonHasAVisibleFocusAndTabCyclesBothWays)
{
    EXPECT_EQ(::GetFocus(), Form().Button1);
    EXPECT_TRUE(::SendMessageA(Form().Button1, BM_GETSTATE, 0, 0) & BST_FOCUS);
    EXPECT_FALSE(::SendMessageA(Form().Button1, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS)
        << "the focus frame must show before any key is pressed";

    const struct {
        bool shift;
        HWND to;
    } steps[] = {{false, Form().Edit1}, {false, Form().Button1}, {true, Form().Edit1}, {true, Form().Button1}};
    for (const auto& step : steps) {
        PressKey(VK_TAB, step.shift);
        EXPECT_TRUE(PumpUntil([&] { return ::GetFocus() == step.to; })) << (step.shift ? "Shift+Tab" : "Tab");
    }
}

TEST_F(Win32WindowTest, ActivationGivesTheFocusBack)
{
    Focus(Form().Edit1);
    const HWND other = ::CreateWindowExA(0, "STATIC", "other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100,
                                         nullptr, nullptr, nullptr, nullptr);
    ::SetForegroundWindow(other);
    ASSERT_TRUE(PumpUntil([&] { return ::GetForegroundWindow() == other; }));
    ::SetForegroundWindow(Form().Handle());
    EXPECT_TRUE(PumpUntil([&] { return ::GetFocus() == Form().Edit1; })) << "the control that had the focus";

    // With no control focused, activation hands the focus to the button.
    ::SetFocus(nullptr);
    ::SetForegroundWindow(other);
    ASSERT_TRUE(PumpUntil([&] { return ::GetForegroundWindow() == other; }));
    ::DestroyWindow(other);
    ::SetForegroundWindow(Form().Handle());
    EXPECT_TRUE(PumpUntil([&] { return ::GetFocus() == Form().Button1; }));
}

TEST_F(Win32WindowTest, ClickSpaceAndEnterOnTheButtonRunTheCommand)
{
    const struct {
        const char* how;
        std::function<void(TForm1&)> press;
        WORD closeKey;
    } cases[] = {
        {"click", [](TForm1& f) { ::PostMessageA(f.Button1, BM_CLICK, 0, 0); }, VK_RETURN},
        {"Space", [](TForm1&) { PressKey(VK_SPACE); }, VK_ESCAPE},
        {"Enter", [](TForm1&) { PressKey(VK_RETURN); }, VK_RETURN},
    };
    const POINT screenCentre = WorkAreaCentre();
    int run = 0;
    for (const auto& c : cases) {
        const std::string name = "Motor" + std::to_string(run++);
        SetName(name);
        Focus(Form().Button1);
        const SeenBox box = WithBox([&] { c.press(Form()); }, c.closeKey);
        ASSERT_TRUE(box.shown) << c.how;
        EXPECT_EQ(box.text, name + ".eww and .ewp files generated") << c.how;
        EXPECT_EQ(box.caption, kTitle) << c.how;
        EXPECT_FALSE(box.anyIcon) << c.how;
        EXPECT_EQ(box.buttons, std::vector<std::string>{"OK"}) << c.how;
        EXPECT_NEAR(box.centre.x, screenCentre.x, 2) << c.how;
        EXPECT_NEAR(box.centre.y, screenCentre.y, 2) << c.how;
        EXPECT_FALSE(box.mainWindowEnabled) << c.how << ": the main window must take no input meanwhile";
        EXPECT_TRUE(box.closedByKey) << c.how << ": the close key did not close the box";
        EXPECT_EQ(ReadBytes(name + ".eww"), "w" + name + ".ewp\r\n") << c.how;
        EXPECT_EQ(ReadBytes(name + ".ewp"), "p" + name + ".sim\r\n") << c.how;
        EXPECT_TRUE(::IsWindowEnabled(Form().Handle())) << c.how;
        EXPECT_TRUE(PumpUntil([&] { return ::GetFocus() == Form().Button1; })) << c.how << ": focus back";
    }
}

TEST_F(Win32WindowTest, EnterAndEscInTheEditRunNothing)
{
    SetName("Motor");
    Focus(Form().Edit1);
    const BoxWatcher watcher;
    PressKey(VK_RETURN);
    PressKey(VK_ESCAPE);
    PumpFor(std::chrono::milliseconds(300));
    EXPECT_FALSE(watcher.Seen().shown);
    EXPECT_FALSE(fs::exists("Motor.eww"));
    EXPECT_FALSE(fs::exists("Motor.ewp"));
    EXPECT_TRUE(::IsWindow(Form().Handle()));
    EXPECT_EQ(::GetFocus(), Form().Edit1);
}

TEST_F(Win32WindowTest, AFailureShowsTheErrorBoxAndTheWindowGoesOn)
{
    fs::remove("ProgA.eww");
    WriteBytes("Motor.ewp", "the user's project");
    SetName("Motor");
    const SeenBox error = WithBox([&] { PressKey(VK_SPACE); });
    ASSERT_TRUE(error.shown);
    EXPECT_EQ(error.text, "File not found.");
    char folder[MAX_PATH] = {};
    ::GetCurrentDirectoryA(MAX_PATH, folder);
    EXPECT_EQ(error.where, std::string("ProgA.eww, in the folder ") + folder);
    EXPECT_EQ(error.caption, kTitle);
    EXPECT_TRUE(error.stopIcon);
    EXPECT_EQ(error.buttons, std::vector<std::string>{"OK"});
    EXPECT_EQ(error.owner, application_->Handle()) << "owned by the application";
    EXPECT_FALSE(error.mainWindowEnabled) << "the other windows are disabled meanwhile";
    EXPECT_TRUE(error.closedByKey);
    EXPECT_FALSE(fs::exists("Motor.eww")) << "no output is made while a template is missing";
    EXPECT_EQ(ReadBytes("Motor.ewp"), "the user's project") << "a file that was there is kept";
    EXPECT_TRUE(::IsWindowEnabled(Form().Handle()));
    EXPECT_TRUE(PumpUntil([&] { return ::GetForegroundWindow() == Form().Handle(); })) << "active again";

    WriteBytes("ProgA.eww", "w.ewp\r\n");
    ASSERT_TRUE(PumpUntil([&] { return ::GetFocus() == Form().Button1; }));
    const SeenBox success = WithBox([&] { PressKey(VK_SPACE); });
    EXPECT_EQ(success.text, "Motor.eww and .ewp files generated");
    EXPECT_EQ(ReadBytes("Motor.eww"), "wMotor.ewp\r\n");
    EXPECT_EQ(ReadBytes("Motor.ewp"), "pMotor.sim\r\n");
}

TEST_F(Win32WindowTest, EveryKindOfFailureEndsInTheErrorBox)
{
    fs::create_directory("Dir.eww");
    const struct {
        std::string name;
        const char* text;
    } cases[] = {
        {"Dir", "File access denied."},
        {"nodir\\Motor", "Invalid filename."},
        {"a<b", "I/O error 123."},
        {"ProgA", "The output file ProgA.eww is the template ProgA.eww itself; choose another project name."},
        {"NUL", "The output file NUL.eww would be the device NUL of Windows, not a file; choose another project name."},
        {"com1.x",
         "The output file com1.x.eww would be the device COM1 of Windows, not a file; choose another project "
         "name."},
        {"Motor:", "I/O error 123."},
        {"ProgA.eww:", "I/O error 123."},
    };
    for (const auto& c : cases) {
        SetName(c.name);
        Focus(Form().Button1);
        const SeenBox box = WithBox([&] { PressKey(VK_SPACE); });
        EXPECT_EQ(box.text, c.text) << c.name;
        EXPECT_TRUE(box.stopIcon) << c.name;
        EXPECT_TRUE(::IsWindow(Form().Handle())) << c.name;
    }
    EXPECT_EQ(ReadBytes("ProgA.eww"), "w.ewp\r\n");
}

// Both outputs are opened before either is cut: when the project file cannot
// be written, the user's workspace file of that name is kept as it was.
TEST_F(Win32WindowTest, AnOutputThatCannotBeWrittenLeavesTheOtherAsItWas)
{
    varnholm::LineWriter holder;
    const struct {
        const char* what;
        std::function<void()> setUp;
        const char* text;
    } cases[] = {
        {"a directory", [] { fs::create_directory("Motor.ewp"); }, "File access denied."},
        {"held by another program",
         [&] {
             WriteBytes("Motor.ewp", "held");
             holder.Open("Motor.ewp");
         },
         "I/O error 32."},
    };
    for (const auto& c : cases) {
        WriteBytes("Motor.eww", "the user's workspace");
        c.setUp();
        SetName("Motor");
        Focus(Form().Button1);
        const SeenBox box = WithBox([&] { PressKey(VK_SPACE); });
        EXPECT_EQ(box.text, c.text) << c.what;
        EXPECT_TRUE(box.stopIcon) << c.what;
        EXPECT_EQ(ReadBytes("Motor.eww"), "the user's workspace") << c.what;
        holder.Close();
        fs::remove_all("Motor.ewp");
    }
}

// The name goes in as the field holds it in the system's code page: spaces
// kept, a byte above ASCII neither dropped nor transcoded.
TEST_F(Win32WindowTest, NameIsTakenAsTypedInTheSystemCodePage)
{
    const std::string name = " Caf\xE9 ";
    SetName(name);
    const SeenBox box = WithBox([&] { PressKey(VK_SPACE); });
    EXPECT_EQ(box.text, name + ".eww and .ewp files generated");
    EXPECT_EQ(ReadBytes(name + ".eww"), "w" + name + ".ewp\r\n");
}

// Typed as Unicode: a name the code page holds goes in as the code page's
// bytes; one it cannot hold is refused, never replaced by look-alikes.
TEST_F(Win32WindowTest, UnicodeNamesGoInExactlyOrNotAtAll)
{
    if (::GetACP() != 1252) GTEST_SKIP() << "written for code page 1252, this system has " << ::GetACP();
    fs::create_directory("sub");
    const std::set<std::string> before = Listing();
    for (const std::wstring& name :
         {std::wstring(L"\u0141\u00F3d\u017A"), std::wstring(L"sub\uFF3CMotor"), std::wstring(L"sub\uFF0FMotor")}) {
        ::SetWindowTextW(Form().Edit1, name.c_str());
        Focus(Form().Button1);
        const SeenBox box = WithBox([&] { PressKey(VK_SPACE); });
        EXPECT_EQ(box.text,
                  "The project name holds characters that this system's code page (1252) cannot hold "
                  "exactly; choose another name.");
        EXPECT_TRUE(box.stopIcon);
        EXPECT_EQ(Listing(), before);
    }
    ::SetWindowTextW(Form().Edit1, L"Caf\u00E9");
    Focus(Form().Button1);
    const SeenBox success = WithBox([&] { PressKey(VK_SPACE); });
    EXPECT_EQ(success.text, "Caf\xE9.eww and .ewp files generated");
    EXPECT_EQ(ReadBytes("Caf\xE9.eww"), "wCaf\xE9.ewp\r\n");
}

// Out of memory while a message is handled ends in the error box, and the
// window goes on: the guard around the handler allocates nothing itself.
TEST_F(Win32WindowTest, AnAllocationFailureInAHandlerEndsInTheErrorBox)
{
    SetName("Motor");
    BoxWatcher watcher;
    allocationsUntilFailure = 1;
    ::SendMessageA(Form().Handle(), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(Form().Button1), BN_CLICKED),
                   reinterpret_cast<LPARAM>(Form().Button1));
    allocationsUntilFailure = 0;
    EXPECT_TRUE(watcher.Seen().shown);
    EXPECT_EQ(watcher.Seen().text, "std::bad_alloc.");
    EXPECT_TRUE(watcher.Seen().stopIcon);
    EXPECT_TRUE(::IsWindow(Form().Handle()));
    EXPECT_FALSE(fs::exists("Motor.eww"));
}

// Refuses to make any window of its class.
LRESULT CALLBACK RefuseCreation(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return message == WM_NCCREATE ? FALSE : ::DefWindowProcA(window, message, wParam, lParam);
}

// When the main window cannot be made, the program says so and ends, rather
// than running a loop that no window could ever end.
TEST(Win32StartTest, AMainWindowThatCannotBeMadeEndsInTheErrorBoxAndExitCodeOne)
{
    varnholm::test::ScratchDirectory scratch;
    const HINSTANCE instance = ::GetModuleHandleA(nullptr);
    // The main window's class is taken already, by one that makes no window.
    // Tests before this one in the same process may have registered the real
    // class; it goes first, and the next application registers it anew.
    ::UnregisterClassA("TForm1", instance);
    WNDCLASSEXA refusing{};
    refusing.cbSize = sizeof refusing;
    refusing.lpfnWndProc = &RefuseCreation;
    refusing.hInstance = instance;
    refusing.lpszClassName = "TForm1";
    ASSERT_NE(::RegisterClassExA(&refusing), 0);
    int exitCode = -1;
    SeenBox seen;
    {
        const BoxWatcher watcher;
        exitCode = RunVarnholm(instance);
        seen = watcher.Seen();
    }
    ::UnregisterClassA("TForm1", instance);
    EXPECT_EQ(exitCode, 1);
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.text.rfind("The main window could not be created", 0), 0u) << seen.text;
    EXPECT_TRUE(seen.stopIcon);
}

// The real program, started as a user starts it.
class Win32ProgramTest : public varnholm::test::InScratchDirectory {
protected:
    struct Windows {
        HWND form = nullptr;
        HWND application = nullptr;
    };

    static fs::path Program()
    {
        char path[MAX_PATH] = {};
        ::GetModuleFileNameA(nullptr, path, MAX_PATH);
        return fs::path(path).parent_path() / "Varnholm.exe";
    }

    // Starts a copy of Varnholm.exe named `name` in the scratch directory.
    void Start(const std::string& name)
    {
        fs::copy_file(Program(), name);
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        std::string commandLine = name;
        ASSERT_TRUE(::CreateProcessA((fs::current_path() / name).string().c_str(), commandLine.data(), nullptr, nullptr,
                                     FALSE, 0, nullptr, nullptr, &startup, &process_))
            << ::GetLastError();
        ::CloseHandle(process_.hThread);
    }

    // The same under a name in Unicode, which the code page need not hold.
    void StartWide(const std::wstring& name)
    {
        fs::copy_file(Program(), fs::path(name));
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        std::wstring commandLine = name;
        ASSERT_TRUE(::CreateProcessW((fs::current_path() / name).wstring().c_str(), commandLine.data(), nullptr,
                                     nullptr, FALSE, 0, nullptr, nullptr, &startup, &process_))
            << ::GetLastError();
        ::CloseHandle(process_.hThread);
    }

    void TearDown() override
    {
        if (process_.hProcess != nullptr) {
            if (::WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) ::TerminateProcess(process_.hProcess, 99);
            ::WaitForSingleObject(process_.hProcess, INFINITE);
            ::CloseHandle(process_.hProcess);
        }
    }

    struct Search {
        DWORD process;
        std::string kind;
        HWND found;
    };

    static BOOL CALLBACK Match(HWND window, LPARAM data)
    {
        auto& search = *reinterpret_cast<Search*>(data);
        DWORD owner = 0;
        ::GetWindowThreadProcessId(window, &owner);
        if (owner == search.process && ::IsWindowVisible(window) && ClassOf(window) == search.kind) {
            search.found = window;
            return FALSE;
        }
        return TRUE;
    }

    // A visible top-level window of the started program of class `kind`.
    HWND FindWindowOf(const std::string& kind)
    {
        Search search{process_.dwProcessId, kind, nullptr};
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (search.found == nullptr && std::chrono::steady_clock::now() < deadline) {
            ::EnumWindows(&Match, reinterpret_cast<LPARAM>(&search));
            if (search.found == nullptr) ::Sleep(10);
        }
        return search.found;
    }

    // Presses "Do It" in the started program and reads the box it shows.
    SeenBox PressDoIt(HWND form)
    {
        const HWND button = ::FindWindowExA(form, nullptr, "Button", nullptr);
        ::PostMessageA(form, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(button), BN_CLICKED),
                       reinterpret_cast<LPARAM>(button));
        const HWND box = FindWindowOf("#32770");
        if (box == nullptr) return {};
        const SeenBox seen = ReadBox(box);
        ::PostMessageA(box, WM_COMMAND, IDOK, 0);
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (::IsWindowVisible(box) && std::chrono::steady_clock::now() < deadline) ::Sleep(10);
        return seen;
    }

    DWORD ExitCodeAfterClosing(HWND form)
    {
        ::PostMessageA(form, WM_CLOSE, 0, 0);
        const auto patience = std::chrono::duration_cast<std::chrono::milliseconds>(kPatience).count();
        if (::WaitForSingleObject(process_.hProcess, static_cast<DWORD>(patience)) != WAIT_OBJECT_0) {
            return STILL_ACTIVE;
        }
        DWORD code = STILL_ACTIVE;
        ::GetExitCodeProcess(process_.hProcess, &code);
        return code;
    }

    PROCESS_INFORMATION process_{};
};

TEST_F(Win32ProgramTest, TitleComesFromTheExecutableNameOnTheTaskBarAndBothBoxes)
{
    Start("CLONER.EXE");
    const HWND form = FindWindowOf("TForm1");
    ASSERT_NE(form, nullptr) << "the main window never showed";
    char caption[64] = {};
    ::GetWindowTextA(form, caption, sizeof caption);
    EXPECT_STREQ(caption, "Varnholm") << "the main window keeps its own caption";

    // The task bar shows unowned visible windows without the tool-window
    // style: the application's window, not the main window it owns.
    const HWND application = ::GetWindow(form, GW_OWNER);
    ASSERT_NE(application, nullptr);
    ::GetWindowTextA(application, caption, sizeof caption);
    EXPECT_STREQ(caption, kTitle);
    EXPECT_TRUE(::IsWindowVisible(application));
    EXPECT_EQ(::GetWindow(application, GW_OWNER), nullptr);
    EXPECT_FALSE(::GetWindowLongA(application, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
    EXPECT_FALSE(::GetWindowLongA(form, GWL_EXSTYLE) & WS_EX_APPWINDOW);

    const SeenBox error = PressDoIt(form);
    EXPECT_EQ(error.caption, kTitle);
    EXPECT_EQ(error.text, "File not found.");

    WriteBytes("ProgA.eww", "w.ewp\r\n");
    WriteBytes("ProgA.ewp", "p.bin\r\n");
    const SeenBox success = PressDoIt(form);
    EXPECT_EQ(success.caption, kTitle);
    EXPECT_EQ(success.text, "ProjectName.eww and .ewp files generated");
    EXPECT_EQ(ReadBytes("ProjectName.ewp"), "pProjectName.bin\r\n");

    EXPECT_EQ(ExitCodeAfterClosing(form), 0u);
}

// A program file whose name the code page cannot hold (Polish letters on
// Western Windows) keeps them in the title, on the task bar and on the boxes,
// with the rest of the letters lowered as Windows lowers them.
TEST_F(Win32ProgramTest, TitleKeepsCharactersNoCodePageHolds)
{
    StartWide(L"\u0141\u00D3D\u0179.exe");  // ŁÓDŹ.exe
    const HWND form = FindWindowOf("TForm1");
    ASSERT_NE(form, nullptr) << "the main window never showed";
    wchar_t caption[64] = {};
    ::GetWindowTextW(::GetWindow(form, GW_OWNER), caption, 64);
    EXPECT_EQ(std::wstring(caption), L"\u0141\u00F3d\u017A");  // Łódź
    const SeenBox error = PressDoIt(form);
    EXPECT_EQ(error.wideCaption, L"\u0141\u00F3d\u017A");
    EXPECT_EQ(error.text, "File not found.");
    EXPECT_EQ(ExitCodeAfterClosing(form), 0u);
}

TEST_F(Win32ProgramTest, ClosingTheWindowEndsTheProgramWithCodeZero)
{
    Start("my.tool.exe");
    const HWND form = FindWindowOf("TForm1");
    ASSERT_NE(form, nullptr);
    char caption[64] = {};
    ::GetWindowTextA(::GetWindow(form, GW_OWNER), caption, sizeof caption);
    EXPECT_STREQ(caption, "my");
    EXPECT_EQ(ExitCodeAfterClosing(form), 0u);
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1) << "nothing saved";
}

// The layout is made for 96 pixels per inch; on a screen of 144 it is
// scaled by one and a half when the window is created, its place kept.
TEST_F(Win32ProgramTest, LayoutIsScaledToTheScreenResolution)
{
    HKEY desktop = nullptr;
    ASSERT_EQ(
        ::RegOpenKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &desktop),
        ERROR_SUCCESS);
    DWORD previous = 0;
    DWORD size = sizeof previous;
    const bool hadValue = ::RegQueryValueExA(desktop, "LogPixels", nullptr, nullptr, reinterpret_cast<BYTE*>(&previous),
                                             &size) == ERROR_SUCCESS;
    const DWORD large = 144;
    ::RegSetValueExA(desktop, "LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&large), sizeof large);
    Start("Varnholm.exe");
    const HWND form = FindWindowOf("TForm1");
    if (hadValue) {
        ::RegSetValueExA(desktop, "LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&previous), sizeof previous);
    } else {
        ::RegDeleteValueA(desktop, "LogPixels");
    }
    ::RegCloseKey(desktop);
    ASSERT_NE(form, nullptr);

    RECT frame{};
    ::GetWindowRect(form, &frame);
    EXPECT_TRUE(RectIs(frame, 200, 108, 354, 227)) << "outer frame";
    const HWND button = ::FindWindowExA(form, nullptr, "Button", nullptr);
    const HWND edit = ::FindWindowExA(form, nullptr, "Edit", nullptr);
    EXPECT_TRUE(RectIs(ClientRectOf(edit), 96, 48, 182, 32)) << "Edit1";
    EXPECT_TRUE(RectIs(ClientRectOf(button), 120, 120, 113, 38)) << "Button1";
    EXPECT_EQ(ExitCodeAfterClosing(form), 0u);
}

}  // namespace
