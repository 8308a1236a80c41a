#include "writes_beyond_file_size_limit.h"

#include <csignal>

namespace {

void carryOn(int) {}

}  // namespace

// A handler, unlike an ignored signal, is not passed on to the programs that Vorn starts (the
// browser of the maker's link): they meet the limit as they would anywhere. A signal that the
// program was started with ignored stays ignored.
void failWritesBeyondFileSizeLimit() {
    struct sigaction current {};
    ::sigaction(SIGXFSZ, nullptr, &current);
    if (current.sa_handler == SIG_IGN)
        return;
    struct sigaction action {};
    action.sa_handler = carryOn;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGXFSZ, &action, nullptr);
}
