#include "Unit1.h"

#include <string>
#include <utility>

#include "Unit1_layout.h"
#include "accessible_name.h"
#include "application.h"
#include "code_page.h"
#include "project_generation.h"

TForm1* Form1 = nullptr;

namespace {

using namespace varnholm::win32;

constexpr char kWindowClass[] = "TForm1";
// Not IDOK or IDCANCEL: those are what Enter and Esc send to a form.
constexpr int kButton1Id = 101;
constexpr int kEdit1Id = 102;
constexpr DWORD kChildStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP;

HMENU ControlId(int id) { return reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)); }

int Scaled(int pixels, int pixelsPerInch) { return ::MulDiv(pixels, pixelsPerInch, kDesignPixelsPerInch); }

int ScreenPixelsPerInch()
{
    const HDC screen = ::GetDC(nullptr);
    const int pixelsPerInch = screen != nullptr ? ::GetDeviceCaps(screen, LOGPIXELSY) : kDesignPixelsPerInch;
    if (screen != nullptr) ::ReleaseDC(nullptr, screen);
    return pixelsPerInch > 0 ? pixelsPerInch : kDesignPixelsPerInch;
}

}  // namespace

TForm1::TForm1(HINSTANCE instance, TApplication& application)
    : instance_(instance), application_(application), pixelsPerInch_(ScreenPixelsPerInch())
{
    RegisterWindowClass(instance_, kWindowClass, &WindowProc);
    // The stored place is kept as it is; the size follows the resolution.
    const StoredRect& frame = kForm1.rect;
    handle_ = ::CreateWindowExA(0, kWindowClass, kForm1.text, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, frame.left,
                                frame.top, Scaled(frame.width, pixelsPerInch_), Scaled(frame.height, pixelsPerInch_),
                                application_.Handle(), nullptr, instance_, this);
    if (handle_ != nullptr) application_.AddForm(handle_);
}

TForm1::~TForm1()
{
    if (handle_ != nullptr) ::DestroyWindow(handle_);
}

void TForm1::CreateControls()
{
    font_.reset(::CreateFontA(-::MulDiv(kFontPoints, pixelsPerInch_, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                              DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                              DEFAULT_PITCH | FF_DONTCARE, kFontFace));
    // Creation order is tab order.
    Button1 = ::CreateWindowExA(0, "BUTTON", kButton1.text, kChildStyle | BS_PUSHBUTTON, 0, 0, 0, 0, handle_,
                                ControlId(kButton1Id), instance_, nullptr);
    // A wide field keeps every character as typed; the name is turned into
    // the code page, or refused, only when the button is pressed.
    const std::wstring editText(kEdit1.text, kEdit1.text + std::char_traits<char>::length(kEdit1.text));
    Edit1 = ::CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", editText.c_str(), kChildStyle | ES_LEFT | ES_AUTOHSCROLL, 0, 0,
                              0, 0, handle_, ControlId(kEdit1Id), instance_, nullptr);
    for (const auto& [control, stored] : {std::pair{Button1, &kButton1}, std::pair{Edit1, &kEdit1}}) {
        const StoredRect& r = stored->rect;
        ::MoveWindow(control, Scaled(r.left, pixelsPerInch_), Scaled(r.top, pixelsPerInch_),
                     Scaled(r.width, pixelsPerInch_), Scaled(r.height, pixelsPerInch_), FALSE);
        ::SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
    }
    ::SendMessageA(Edit1, EM_SETLIMITTEXT, 0, 0);  // no limit on the name's length but the system's
    // Where this cannot be done the field keeps the system's name, its text.
    SetAccessibleName(Edit1, kEdit1AccessibleName);
    // The focus frame is shown from the start, not only after the first key.
    ::SendMessageA(handle_, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS | UISF_HIDEACCEL), 0);
}

void TForm1::Show()
{
    ::ShowWindow(handle_, SW_SHOWNORMAL);
    ::SetForegroundWindow(handle_);
}

void TForm1::Button1Click()
{
    // The name as typed, then in the system's code page, exactly or not at all.
    const int length = ::GetWindowTextLengthW(Edit1);
    std::wstring typed(static_cast<std::size_t>(length) + 1, L'\0');
    typed.resize(static_cast<std::size_t>(::GetWindowTextW(Edit1, typed.data(), length + 1)));
    application_.ShowMessage(varnholm::GenerateProjectFiles(varnholm::ToCodePageExactly(typed)));
}

void TForm1::OnActivate(WPARAM wParam)
{
    if (LOWORD(wParam) == WA_INACTIVE) {
        const HWND focus = ::GetFocus();
        lastFocus_ = focus != nullptr && ::IsChild(handle_, focus) ? focus : nullptr;
        return;
    }
    if (HIWORD(wParam) != 0) return;  // activated while minimized: nothing to focus
    // The control that had the focus gets it back; with none, the first in
    // tab order that can take it.
    HWND target = lastFocus_;
    if (target == nullptr || !::IsWindow(target) || !::IsWindowEnabled(target) || !::IsWindowVisible(target)) {
        target = ::GetNextDlgTabItem(handle_, nullptr, FALSE);
    }
    if (target != nullptr) ::SetFocus(target);
}

LRESULT CALLBACK TForm1::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* form = WindowOwner<TForm1>(window, message, lParam);
    if (form == nullptr) return ::DefWindowProcA(window, message, wParam, lParam);
    if (message == WM_NCCREATE) form->handle_ = window;
    // Nothing may unwind through the system's code that called us: one
    // guard for the whole message, the click's command included.
    LRESULT result = 0;
    form->application_.RunGuarded([&] { result = form->Handle(message, wParam, lParam); });
    return result;
}

LRESULT TForm1::Handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        CreateControls();
        return 0;
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        if (id == kButton1Id && HIWORD(wParam) == BN_CLICKED) {
            Button1Click();
        } else if (id == IDOK && lParam == 0 && ::GetFocus() == Button1) {
            // Enter outside a dialog comes as IDOK whichever control has the
            // focus: on the button it presses it, in the field it does nothing,
            // since the window has no default button.
            Button1Click();
        }
        return 0;
    }
    case WM_ACTIVATE:
        OnActivate(wParam);
        return 0;
    case WM_SETFOCUS:
        // The window itself never keeps the focus: pass it on to a control.
        OnActivate(MAKEWPARAM(WA_ACTIVE, 0));
        return 0;
    case WM_SYSCOMMAND:
        // Minimizing the main window minimizes the application, so that the
        // task-bar entry brings it back.
        if ((wParam & 0xFFF0) == SC_MINIMIZE) {
            ::ShowWindow(application_.Handle(), SW_MINIMIZE);
            return 0;
        }
        break;
    case WM_DESTROY:
        ::SetWindowLongPtrA(handle_, GWLP_USERDATA, 0);
        handle_ = nullptr;
        Button1 = Edit1 = nullptr;
        ::PostQuitMessage(0);
        return 0;
    default:
        break;
    }
    return ::DefWindowProcA(handle_, message, wParam, lParam);
}
