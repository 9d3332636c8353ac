// The Windows side of the process set-up. A program started without its
// standard handles gets none, and no file it opens can become one; a write to
// a closed pipe fails as a write; so only Ctrl+C and Ctrl+Break are set up:
// in a console, they stop a run as a failed write stops it.

#include <windows.h>

#include "os_process.h"

namespace varnholm::os {

volatile std::sig_atomic_t stopSignal = 0;

namespace {

// Runs on a thread of the system's own, while the run goes on.
BOOL WINAPI NoteStop(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    stopSignal = SIGINT;
    return TRUE;
}

}  // namespace

void PrepareProcess() {}

StopSignalsEndTheRun::StopSignalsEndTheRun()
{
    stopSignal = 0;
    ::SetConsoleCtrlHandler(NoteStop, TRUE);
}

StopSignalsEndTheRun::~StopSignalsEndTheRun() { ::SetConsoleCtrlHandler(NoteStop, FALSE); }

}  // namespace varnholm::os
