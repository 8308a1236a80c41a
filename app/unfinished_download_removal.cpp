#include "unfinished_download_removal.h"

#include <csignal>
#include <cstdlib>

#include "vorn/unfinished_download.h"

namespace {

// The handler is reset to the signal's default action on entry, so raising the signal again
// ends the program once the handler returns.
void removeAndEnd(int signalNumber) {
    vorn::RemoveUnfinishedDownload();
    std::raise(signalNumber);
}

void removeAtExit() { vorn::RemoveUnfinishedDownload(); }

}  // namespace

void removeUnfinishedDownloadOnEnd() {
    const int endingSignals[] = {SIGTERM, SIGINT, SIGHUP};
    // While one of them is handled the others wait, so the program ends by the first it got.
    struct sigaction action {};
    action.sa_handler = removeAndEnd;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (const int signalNumber : endingSignals)
        sigaddset(&action.sa_mask, signalNumber);

    for (const int signalNumber : endingSignals) {
        struct sigaction current {};
        ::sigaction(signalNumber, nullptr, &current);
        if (current.sa_handler != SIG_IGN)
            ::sigaction(signalNumber, &action, nullptr);
    }
    std::atexit(removeAtExit);
}
