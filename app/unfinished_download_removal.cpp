#include "unfinished_download_removal.h"

#include <csignal>
#include <cstdlib>
#include <initializer_list>

#include "vorn/unfinished_download.h"

namespace {

// The handler is reset to the signal's default action on entry, so raising the signal again
// ends the program once the handler returns.
void removeAndEnd(int signalNumber) {
    vorn::RemoveUnfinishedDownload();
    std::raise(signalNumber);
}

void removeAtExit() { vorn::RemoveUnfinishedDownload(); }

// The signals whose default action ends the program, but for those of a crash (SIGSEGV, SIGBUS,
// SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS), SIGKILL, which cannot be caught, and SIGXFSZ, which
// the program catches so that a write beyond the file-size limit fails instead.
sigset_t endingSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    for (const int signalNumber : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGPIPE, SIGALRM, SIGVTALRM,
                                   SIGPROF, SIGXCPU, SIGIO, SIGPWR})
        sigaddset(&signals, signalNumber);
#ifdef SIGSTKFLT  // not on every processor
    sigaddset(&signals, SIGSTKFLT);
#endif
    for (int signalNumber = SIGRTMIN; signalNumber <= SIGRTMAX; ++signalNumber)
        sigaddset(&signals, signalNumber);
    return signals;
}

}  // namespace

void removeUnfinishedDownloadOnEnd() {
    struct sigaction action {};
    action.sa_handler = removeAndEnd;
    action.sa_flags = SA_RESETHAND;
    // While one of them is handled the others wait, so the program ends by the first it got.
    action.sa_mask = endingSignals();

    for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) {
        if (sigismember(&action.sa_mask, signalNumber) != 1)
            continue;
        struct sigaction current {};
        ::sigaction(signalNumber, nullptr, &current);
        if (current.sa_handler == SIG_DFL)
            ::sigaction(signalNumber, &action, nullptr);
    }
    std::atexit(removeAtExit);
}

void endAtOnce() {
    vorn::RemoveUnfinishedDownload();
    std::_Exit(0);
}
