// Start-up: the application and its title, the main window, the message
// loop. The program reads no arguments and keeps no settings.
#include <windows.h>

#include "program.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) { return RunVarnholm(instance); }
