#include "vorn/unfinished_download.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "unfinished_name.h"

namespace vorn {
namespace {

// A signal handler may run on any thread, in the middle of anything. The name is written only
// while nothing is kept, and read only by the one handler that took it.
enum KeptState : int { kNothingKept, kKept, kTakenByHandler };

std::atomic<int> state{kNothingKept};
int keptFolder = -1;
char keptName[NAME_MAX + 1];

static_assert(std::atomic<int>::is_always_lock_free, "used from signal handlers");

}  // namespace

namespace detail {

void RememberUnfinishedName(int folder, const std::string& name) noexcept {
    if (state.load() != kNothingKept || name.size() > NAME_MAX) {
        return;
    }
    keptFolder = folder;
    std::memcpy(keptName, name.c_str(), name.size() + 1);
    state.store(kKept);
}

void ForgetUnfinishedName() noexcept {
    int kept = kKept;
    state.compare_exchange_strong(kept, kNothingKept);
}

}  // namespace detail

void RemoveUnfinishedDownload() noexcept {
    if (state.exchange(kTakenByHandler) == kKept) {
        ::unlinkat(keptFolder, keptName, 0);
    }
    state.store(kNothingKept);
}

}  // namespace vorn
