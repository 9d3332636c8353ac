// The two boxes the window shows, on the system's message box. The title is
// Unicode (the program's file name as Windows has it); the text is in the
// code page, as the command's messages are, and shown through the wide calls.
#pragma once

#include <windows.h>

#include <string>

// A modal box with no icon and one OK button that Enter and Esc press,
// centred on the screen; `owner` takes no input meanwhile.
void ShowSuccessBox(HWND owner, const std::wstring& title, const std::string& text);

// The system's message box with the stop icon and one OK button, owned by
// `owner`; every other window of the thread is disabled meanwhile, and the
// window that was active gets its activation back afterwards.
void ShowErrorBox(HWND owner, const std::wstring& title, const std::string& text);
