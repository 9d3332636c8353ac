// The program from start to end, apart from WinMain so that a test can run
// it in its own process.
#pragma once

#include <windows.h>

// Sets up the application and its title, creates Form1 from its stored
// layout and runs the message loop until the window is closed: 0 then. When
// the main window cannot be created, the error box says so and the result is
// 1, rather than a loop that no window could ever end.
int RunVarnholm(HINSTANCE instance);
