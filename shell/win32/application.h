// The application object: the title, the hidden window that carries it to
// the task bar and owns the main window, the message loop, the two boxes, and
// the one handler that shows every exception leaving an event handler.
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

    HINSTANCE Instance() const { return instance_; }
    // The hidden window that owns the main window and carries the title.
    HWND Handle() const { return handle_; }
    const std::string& Title() const { return title_; }
    void SetTitle(const std::string& title);

    // Runs the message loop until the main window has been closed; the exit
    // code the loop ended with.
    int Run();
    // Handles every message that is waiting, then returns.
    void ProcessMessages();

    // A modal box with no icon and one OK button that Enter and Esc press,
    // centred on the screen; the main window takes no input meanwhile.
    void ShowMessage(const std::string& text);
    // The system's message box with the stop icon and one OK button; every
    // other window of the program is disabled meanwhile.
    void ShowErrorBox(const std::string& text);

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
    void Dispatch(MSG& message);

    HINSTANCE instance_;
    HWND handle_ = nullptr;
    std::string title_;
};

// Registers a window class of the program's: its icon, the arrow cursor, the
// face colour of dialogs. Registering one twice is harmless.
void RegisterWindowClass(HINSTANCE instance, const char* name, WNDPROC windowProc);

// The one application object, once start-up has made it.
extern TApplication* Application;
