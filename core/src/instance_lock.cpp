#include "vorn/instance_lock.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "vorn/runtime_folder.h"
#include "vorn/unique_fd.h"

// Every holder keeps a shared flock on "<name>.lock" for as long as it lives, so the lock
// exists while any holder does and vanishes with the last one, also when it crashes. Whether
// it existed is tested with an exclusive, non-blocking attempt; that test and the step down to
// a shared hold run under an exclusive flock on "<name>.gate", so that two simultaneous opens
// cannot both find the lock free.

namespace vorn {
namespace {

constexpr auto kGateWait = std::chrono::seconds(5);
constexpr auto kGateRetryPause = std::chrono::milliseconds(2);

int Flock(int fd, int operation) {
    int result;
    do {
        result = flock(fd, operation);
    } while (result != 0 && errno == EINTR);
    return result;
}

// The lock's folder should not depend on how the program was started: a start through su,
// sudo or cron may come without XDG_RUNTIME_DIR or with another user's, and a lock elsewhere
// would let a second copy run.
UniqueFd OpenLockFolder() {
    const std::string uid = std::to_string(geteuid());
    std::vector<std::string> candidates;
    if (const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR")) candidates.emplace_back(runtimeDir);
    candidates.push_back("/run/user/" + uid);
    return OpenRuntimeFolder(candidates, "/tmp/vorn-" + uid);
}

int OpenLockFile(int folder, const std::string& fileName) {
    return openat(folder, fileName.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
}

// The gate is only ever held for a moment; a holder that never lets go gets no say over us.
bool TakeGate(int gate) {
    const auto deadline = std::chrono::steady_clock::now() + kGateWait;
    while (Flock(gate, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(kGateRetryPause);
    }
    return true;
}

bool IsUsableName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

}  // namespace

InstanceLock::Opened InstanceLock::CreateOrOpen(const std::string& name) {
    if (!IsUsableName(name)) return {};
    const UniqueFd folder(OpenLockFolder());
    if (!folder.Valid()) return {};
    const UniqueFd gate(OpenLockFile(folder.Get(), name + ".gate"));
    UniqueFd lock(OpenLockFile(folder.Get(), name + ".lock"));
    if (!gate.Valid() || !lock.Valid() || !TakeGate(gate.Get())) return {};

    bool existed = false;
    if (Flock(lock.Get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK) return {};
        existed = true;
    }
    if (Flock(lock.Get(), LOCK_SH | LOCK_NB) != 0) return {};
    return {std::unique_ptr<InstanceLock>(new InstanceLock(std::move(lock))), existed};
}

InstanceLock::InstanceLock(UniqueFd fd) : fd_(std::move(fd)) {}

InstanceLock::~InstanceLock() = default;

}  // namespace vorn
