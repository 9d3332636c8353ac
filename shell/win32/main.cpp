// Start-up: the application and its title, the main window, the message
// loop. The program reads no arguments and keeps no settings.
#include <windows.h>

#include "Unit1.h"
#include "application.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    TApplication application(instance);
    Application = &application;
    int exitCode = 0;
    {
        TForm1 form(instance, application.Handle());
        Form1 = &form;
        form.Show();
        exitCode = application.Run();
        Form1 = nullptr;
    }
    Application = nullptr;
    return exitCode;
}
