// What a program asks of its process before it touches a file, and how a run
// hears that it is asked to stop: one file per system (os_process_posix.cpp,
// os_process_win32.cpp), as for files.
#pragma once

#include <csignal>

namespace varnholm::os {

// Run first thing in main, before any file is opened.
// - A standard descriptor (0, 1, 2) that the program was started without is
//   opened on the null device, so that no template or output is ever opened
//   as one and taken for the program's own stream.
// - A write to a closed pipe, or past a file-size limit, fails as a write
//   does and is told, instead of killing the program without a word,
//   whatever the parent left those signals set to.
void PrepareProcess();

// The signal that asked the run now going on to stop, or 0. Looked at once a
// load read, and before an output is cut.
extern volatile std::sig_atomic_t stopSignal;

// While one lives, an interrupt (Ctrl+C), a hang-up, a quit or a terminate
// does not end the program at once: it is noted in stopSignal, and the run
// stops at its next read as after a failed one, with its files in the state
// a failure leaves. Before and after, these signals do what they did.
class StopSignalsEndTheRun {
public:
    StopSignalsEndTheRun();
    ~StopSignalsEndTheRun();
    StopSignalsEndTheRun(const StopSignalsEndTheRun&) = delete;
    StopSignalsEndTheRun& operator=(const StopSignalsEndTheRun&) = delete;
};

// The signal's name as a shell prints it ("SIGINT").
inline const char* SignalName(int signal)
{
    switch (signal) {
    case SIGINT:
        return "SIGINT";
    case SIGTERM:
        return "SIGTERM";
#ifdef SIGHUP
    case SIGHUP:
        return "SIGHUP";
#endif
#ifdef SIGQUIT
    case SIGQUIT:
        return "SIGQUIT";
#endif
    default:
        return "a signal";
    }
}

}  // namespace varnholm::os
