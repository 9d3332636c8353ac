#include "application.h"

#include <clocale>

#include "code_page.h"
#include "message_boxes.h"
#include "shell_texts.h"

namespace {

constexpr wchar_t kWindowClass[] = L"TApplication";

// The program's file name as Windows keeps it, in Unicode: a name that the
// code page cannot hold still gives its own title, not question marks.
std::u16string ExecutablePath()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length < path.size()) return std::u16string(path.begin(), path.begin() + length);
        path.resize(path.size() * 2);  // cut off: try again with more room
    }
}

// Lower case as Windows has it, for the letters of any language.
std::u16string LowerCase(std::u16string_view text)
{
    std::wstring lowered(text.begin(), text.end());
    if (!lowered.empty()) ::CharLowerBuffW(lowered.data(), static_cast<DWORD>(lowered.size()));
    return std::u16string(lowered.begin(), lowered.end());
}

std::wstring Wide(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }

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
    std::setlocale(LC_CTYPE, "");
    title_ = Wide(varnholm::shell::ApplicationTitle(ExecutablePath(), &LowerCase));

    // A window of the wide calls, so that it keeps the title as it is.
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &WindowProc;
    windowClass.hInstance = instance_;
    windowClass.hIcon = ::LoadIconW(instance_, MAKEINTRESOURCEW(1));  // the program's own icon
    windowClass.lpszClassName = kWindowClass;
    ::RegisterClassExW(&windowClass);  // fails harmlessly when already registered

    // A visible window of no size: it is never seen, but the task bar shows
    // it, with the title, while the main window's caption stays its own.
    const int centreX = ::GetSystemMetrics(SM_CXSCREEN) / 2;
    const int centreY = ::GetSystemMetrics(SM_CYSCREEN) / 2;
    handle_ = ::CreateWindowExW(0, kWindowClass, title_.c_str(),
                                WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX, centreX, centreY,
                                0, 0, nullptr, nullptr, instance_, this);
    if (handle_ != nullptr) ::ShowWindow(handle_, SW_SHOWNORMAL);
}

TApplication::~TApplication()
{
    if (handle_ != nullptr) ::DestroyWindow(handle_);
}

void TApplication::SetTitle(const std::string& title)
{
    title_ = varnholm::FromCodePage(title);
    ::SetWindowTextW(handle_, title_.c_str());
}

void TApplication::AddForm(HWND form)
{
    if (MainWindow() == nullptr) mainWindow_ = form;
}

LRESULT CALLBACK TApplication::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* application = WindowOwner<TApplication>(window, message, lParam);
    if (application == nullptr) return ::DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_NCCREATE) application->handle_ = window;
    LRESULT result = 0;
    application->RunGuarded([&] { result = application->Handle(message, wParam, lParam); });
    return result;
}

LRESULT TApplication::Handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    const HWND main = MainWindow();
    switch (message) {
    case WM_ACTIVATE:
        // Activated from the task bar: the main window is the one to use,
        // unless a box has it disabled.
        if (LOWORD(wParam) != WA_INACTIVE && HIWORD(wParam) == 0 && main != nullptr && ::IsWindowVisible(main) &&
            ::IsWindowEnabled(main)) {
            ::SetActiveWindow(main);
            return 0;
        }
        break;
    case WM_CLOSE:
        // "Close window" on the task bar entry closes the main window.
        if (main != nullptr) ::PostMessageA(main, WM_CLOSE, 0, 0);
        return 0;
    case WM_DESTROY:
        ::SetWindowLongPtrA(handle_, GWLP_USERDATA, 0);
        break;
    default:
        break;
    }
    return ::DefWindowProcW(handle_, message, wParam, lParam);
}

// The loop runs on the wide calls, so that a character typed into the name
// field reaches it as the user typed it, whatever the code page holds.
void TApplication::Dispatch(MSG& message)
{
    // Tab, Shift+Tab and Enter are the main window's, as in a dialog.
    if (const HWND main = MainWindow(); main != nullptr && ::IsDialogMessageW(main, &message)) return;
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
    const HWND main = MainWindow();
    ShowSuccessBox(main != nullptr ? main : handle_, title_, text);
}

void TApplication::ShowException(std::exception_ptr exception) noexcept
{
    try {
        ShowErrorBox(handle_, title_, varnholm::shell::ErrorBoxText(exception));
    } catch (...) {
        // Not even the text could be made (out of memory): say so in words
        // that need no memory of their own.
        ::MessageBoxA(handle_, "Out of memory.", nullptr, MB_OK | MB_ICONSTOP | MB_TASKMODAL);
    }
}
