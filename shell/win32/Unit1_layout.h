// The stored layout of the main window, in pixels at 96 pixels per inch: the
// window's outer frame on the screen, the controls in its client area. The
// window scales the sizes to the screen's resolution when it is created.
// A header, not a dialog resource: dialog units cannot give 236x151 pixels.
#pragma once

namespace varnholm::win32 {

struct StoredRect {
    int left;
    int top;
    int width;
    int height;
};

struct StoredControl {
    StoredRect rect;
    const char* text;
};

inline constexpr int kDesignPixelsPerInch = 96;
inline constexpr int kFontPoints = 8;
inline constexpr const char* kFontFace = "MS Sans Serif";

inline constexpr StoredControl kForm1 = {{200, 108, 236, 151}, "Varnholm"};
// Created in tab order: Button1 first, then Edit1.
inline constexpr StoredControl kButton1 = {{80, 80, 75, 25}, "Do It"};
inline constexpr StoredControl kEdit1 = {{64, 32, 121, 21}, "ProjectName"};
// What a screen reader calls the field, which has no label to be named by.
inline constexpr const wchar_t* kEdit1AccessibleName = L"Project name";

}  // namespace varnholm::win32
