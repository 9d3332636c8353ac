// The application object: the title, the hidden window that carries it to
// the task bar and owns the main window, the message loop, and the one
// handler that shows every exception leaving an event handler. It knows its
// main window by its handle only.
#pragma once

#include <windows.h>

#include <exception>
#include <string>

class TApplication {
public:
    // Takes the title from the executable's own name.
    explicit TApplication(HINSTANCE instance);
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    // The hidden window that owns the main window and carries the title.
    HWND Handle() const { return handle_; }
    void SetTitle(const std::string& title);

    // The first form made becomes the main window, as in the VCL: the loop
    // gives it the dialog keys, the task-bar entry activates and closes it.
    void AddForm(HWND form);

    // Runs the message loop until the main window has been closed; the exit
    // code the loop ended with.
    int Run();
    // Handles every message that is waiting, then returns.
    void ProcessMessages();

    // The success box, owned by the main window, captioned with the title.
    void ShowMessage(const std::string& text);

    // The central exception handler: the exception's message, with the
    // error box's full stop, in the error box. Never throws.
    void ShowException(std::exception_ptr exception) noexcept;
    // Runs an event handler so that no exception unwinds through a window
    // procedure; whatever it throws goes to ShowException. Takes the handler
    // as it is: wrapping it first could allocate, and fail, outside the try.
    template <typename Handler>
    void RunGuarded(Handler&& handler) noexcept
    {
        try {
            handler();
        } catch (...) {
            ShowException(std::current_exception());
        }
    }

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void Dispatch(MSG& message);
    // The main window while it exists, or nothing.
    HWND MainWindow() const { return mainWindow_ != nullptr && ::IsWindow(mainWindow_) ? mainWindow_ : nullptr; }

    HINSTANCE instance_;
    HWND handle_ = nullptr;
    HWND mainWindow_ = nullptr;
    std::wstring title_;
};

// The object a window of the program's belongs to: the one handed to
// CreateWindow, kept in the window's user data from WM_NCCREATE on. Null for
// the few messages that come before it.
template <typename Owner>
Owner* WindowOwner(HWND window, UINT message, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* owner = static_cast<Owner*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
        ::SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owner));
        return owner;
    }
    return reinterpret_cast<Owner*>(::GetWindowLongPtrA(window, GWLP_USERDATA));
}

// Registers a window class of the program's: its icon, the arrow cursor, the
// face colour of dialogs. Registering one twice is harmless.
void RegisterWindowClass(HINSTANCE instance, const char* name, WNDPROC windowProc);
