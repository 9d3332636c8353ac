#include "message_boxes.h"

#include <vector>

#include "code_page.h"

namespace {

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

void ShowSuccessBox(HWND owner, const std::wstring& title, const std::string& text)
{
    // The owner is disabled while the box is up and activated again
    // afterwards. A message box is centred on the screen.
    ::MessageBoxW(owner, varnholm::FromCodePage(text).c_str(), title.c_str(), MB_OK | MB_APPLMODAL);
}

void ShowErrorBox(HWND owner, const std::wstring& title, const std::string& text)
{
    const TaskWindowsDisabled disabled;
    ::MessageBoxW(owner, varnholm::FromCodePage(text).c_str(), title.c_str(), MB_OK | MB_ICONSTOP);
}
