// The POSIX side of the process set-up.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <iterator>

#include "os_process.h"

namespace varnholm::os {

volatile std::sig_atomic_t stopSignal = 0;

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
struct sigaction before[sizeof kStopSignals / sizeof kStopSignals[0]];

extern "C" void NoteStop(int signal) { stopSignal = signal; }

}  // namespace

void PrepareProcess()
{
    // fcntl(F_GETFD) fails with EBADF only on a descriptor that is not open.
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // open() takes the lowest free descriptor, which is this one.
        const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != fd) ::close(opened);
    }
    // EPIPE and EFBIG instead: the message comes from the failed write.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

StopSignalsEndTheRun::StopSignalsEndTheRun()
{
    stopSignal = 0;
    struct sigaction noting {};
    noting.sa_handler = NoteStop;
    sigemptyset(&noting.sa_mask);
    // Reads and writes of files are not interrupted; the rare call that is
    // (a lock on a network folder) is made again, as for any interruption.
    noting.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
        ::sigaction(kStopSignals[i], nullptr, &before[i]);
        // A signal the parent told this program to ignore (nohup) stays so.
        if (before[i].sa_handler == SIG_IGN) continue;
        ::sigaction(kStopSignals[i], &noting, nullptr);
    }
}

StopSignalsEndTheRun::~StopSignalsEndTheRun()
{
    for (std::size_t i = 0; i < std::size(kStopSignals); ++i) ::sigaction(kStopSignals[i], &before[i], nullptr);
}

}  // namespace varnholm::os
