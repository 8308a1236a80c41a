#pragma once

#include <chrono>
#include <functional>

namespace vorn {

// What a transfer is about to wait for: its socket ready for reading, or for writing while it
// connects or sends, for at most `longest`.
struct SocketWait {
    enum class Direction { Read, Write };

    int fd;
    Direction direction;
    std::chrono::milliseconds longest;
};

// Waits in the transfer's place, so that its caller can handle other work meanwhile. It may
// return as soon as it has handled anything; the transfer then looks at its socket again and,
// when it is not ready yet, calls the handler anew with the time that is left.
using WaitingHandler = std::function<void(const SocketWait&)>;

}  // namespace vorn
