#pragma once

#include <memory>
#include <string>

#include "vorn/unique_fd.h"

namespace vorn {

// A per-user named lock that lives while at least one process holds it, also across a crash
// (the kernel drops the holds of a dead process). Opening it says whether it already existed.
class InstanceLock {
public:
    struct Opened {
        std::unique_ptr<InstanceLock> lock;  // null when the lock could be neither created nor opened
        bool existed = false;                // another process held it before this open
    };

    // Creates or opens the lock `name` in the user's runtime folder: $XDG_RUNTIME_DIR when it is
    // the user's own, else /run/user/<uid> when that is, else the private folder /tmp/vorn-<uid>.
    // Of several simultaneous opens, exactly one sees existed=false.
    static Opened CreateOrOpen(const std::string& name);

    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

private:
    explicit InstanceLock(UniqueFd fd);
    UniqueFd fd_;
};

}  // namespace vorn
