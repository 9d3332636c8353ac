// The main window on the Win32 API: a field for the project name and the
// button that runs the command. The layout lives in Unit1_layout.h; what a
// click does lives in the cloning library and in the application it belongs
// to, which shows the boxes.
#pragma once

#include <windows.h>

#include <memory>
#include <type_traits>

class TApplication;

class TForm1 {
public:
    // Creates the window and its controls from the stored layout, hidden,
    // owned by the application's window, which carries the task-bar entry.
    // The first form an application has is its main window.
    TForm1(HINSTANCE instance, TApplication& application);
    ~TForm1();
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    HWND Handle() const { return handle_; }

    // Shows the window in its normal state at its stored place.
    void Show();

    // Runs the command with the project name typed in Edit1.
    void Button1Click();

    HWND Button1 = nullptr;
    HWND Edit1 = nullptr;

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void CreateControls();
    void OnActivate(WPARAM wParam);

    struct FontDeleter {
        void operator()(std::remove_pointer_t<HFONT>* font) const { ::DeleteObject(font); }
    };

    HINSTANCE instance_;
    TApplication& application_;
    HWND handle_ = nullptr;
    std::unique_ptr<std::remove_pointer_t<HFONT>, FontDeleter> font_;
    // The control that had the focus when the window was last deactivated.
    HWND lastFocus_ = nullptr;
    int pixelsPerInch_ = 96;
};

// The one main window, once start-up has made it.
extern TForm1* Form1;
