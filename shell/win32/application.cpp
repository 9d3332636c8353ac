#include "application.h"

#include <clocale>
#include <vector>

#include "Unit1.h"
#include "shell_texts.h"

TApplication* Application = nullptr;

namespace {

constexpr char kWindowClass[] = "TApplication";

std::string ExecutablePath()
{
    std::string path(MAX_PATH, '\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);  // cut off: try again with more room
    }
}

// While an error box is up, every other window of the program is disabled;
// afterwards exactly those are enabled again and the window that was active
// gets its activation back, since the box's owner is the hidden window.
class TaskWindowsDisabled {
public:
    TaskWindowsDisabled() : active_(::GetActiveWindow())
    {
        ::EnumThreadWindows(::GetCurrentThreadId(), &Collect, reinterpret_cast<LPARAM>(&disabled_));
        for (HWND window : disabled_) ::EnableWindow(window, FALSE);
    }
    ~TaskWindowsDisabled()
    {
        for (HWND window : disabled_) {
            if (::IsWindow(window)) ::EnableWindow(window, TRUE);
        }
        if (active_ != nullptr && ::IsWindow(active_)) ::SetActiveWindow(active_);
    }
    TaskWindowsDisabled(const TaskWindowsDisabled&) = delete;
    TaskWindowsDisabled& operator=(const TaskWindowsDisabled&) = delete;

private:
    static BOOL CALLBACK Collect(HWND window, LPARAM list)
    {
        if (::IsWindowVisible(window) && ::IsWindowEnabled(window)) {
            reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
        }
        return TRUE;
    }

    HWND active_;
    std::vector<HWND> disabled_;
};

}  // namespace

void RegisterWindowClass(HINSTANCE instance, const char* name, WNDPROC windowProc)
{
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = ::LoadIconA(instance, MAKEINTRESOURCEA(1));  // the program's own icon
    windowClass.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = name;
    ::RegisterClassExA(&windowClass);  // fails harmlessly when already registered
}

TApplication::TApplication(HINSTANCE instance) : instance_(instance)
{
    // The title's letters are those of the system's code page.
    std::setlocale(LC_CTYPE, "");
    title_ = varnholm::shell::ApplicationTitle(ExecutablePath());

    RegisterWindowClass(instance_, kWindowClass, &WindowProc);

    // A visible window of no size: it is never seen, but the task bar shows
    // it, with the title, while the main window's caption stays its own.
    const int centreX = ::GetSystemMetrics(SM_CXSCREEN) / 2;
    const int centreY = ::GetSystemMetrics(SM_CYSCREEN) / 2;
    handle_ = ::CreateWindowExA(0, kWindowClass, title_.c_str(),
                                WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX, centreX,
                                centreY, 0, 0, nullptr, nullptr, instance_, nullptr);
    if (handle_ != nullptr) ::ShowWindow(handle_, SW_SHOWNORMAL);
}

TApplication::~TApplication()
{
    if (handle_ != nullptr) ::DestroyWindow(handle_);
}

void TApplication::SetTitle(const std::string& title)
{
    title_ = title;
    ::SetWindowTextA(handle_, title_.c_str());
}

LRESULT CALLBACK TApplication::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ACTIVATE:
        // Activated from the task bar: the main window is the one to use,
        // unless a box has it disabled.
        if (LOWORD(wParam) != WA_INACTIVE && HIWORD(wParam) == 0 && Form1 != nullptr &&
            ::IsWindowVisible(Form1->Handle()) && ::IsWindowEnabled(Form1->Handle())) {
            ::SetActiveWindow(Form1->Handle());
            return 0;
        }
        break;
    case WM_CLOSE:
        // "Close window" on the task bar entry closes the main window.
        if (Form1 != nullptr) ::PostMessageA(Form1->Handle(), WM_CLOSE, 0, 0);
        return 0;
    default:
        break;
    }
    return ::DefWindowProcA(window, message, wParam, lParam);
}

// The loop runs on the wide calls, so that a character typed into the name
// field reaches it as the user typed it, whatever the code page holds.
void TApplication::Dispatch(MSG& message)
{
    if (Form1 != nullptr && Form1->IsDialogMessage(message)) return;
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
}

int TApplication::Run()
{
    MSG message{};
    BOOL got = 0;
    while ((got = ::GetMessageW(&message, nullptr, 0, 0)) > 0) Dispatch(message);
    return got == 0 ? static_cast<int>(message.wParam) : 1;  // -1: the loop itself failed
}

void TApplication::ProcessMessages()
{
    MSG message{};
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            ::PostQuitMessage(static_cast<int>(message.wParam));  // leave it for the loop that owns it
            return;
        }
        Dispatch(message);
    }
}

void TApplication::ShowMessage(const std::string& text)
{
    // Owned by the main window, which the box disables while it is up and
    // activates again afterwards. A message box is centred on the screen.
    const HWND owner = Form1 != nullptr ? Form1->Handle() : handle_;
    ::MessageBoxA(owner, text.c_str(), title_.c_str(), MB_OK | MB_APPLMODAL);
}

void TApplication::ShowErrorBox(const std::string& text)
{
    const TaskWindowsDisabled disabled;
    ::MessageBoxA(handle_, text.c_str(), title_.c_str(), MB_OK | MB_ICONSTOP);
}

void TApplication::ShowException(std::exception_ptr exception) noexcept
{
    try {
        ShowErrorBox(varnholm::shell::ErrorBoxText(varnholm::shell::ExceptionMessage(exception)));
    } catch (...) {
        // Not even the text could be made (out of memory): say so in words
        // that need no memory of their own.
        ::MessageBoxA(handle_, "Out of memory.", nullptr, MB_OK | MB_ICONSTOP | MB_TASKMODAL);
    }
}
