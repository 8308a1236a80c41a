#pragma once

#include <netinet/in.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "vorn/socket_wait.h"
#include "vorn/unique_fd.h"

namespace vorn::detail {

// A blocking TCP connection whose waits are bounded by poll(). Failures, a connect that takes
// too long among them, are thrown as FetchError, worded for the person.
class TcpConnection {
public:
    using Timeout = std::chrono::milliseconds;

    // `peer` is "host:port" as messages name it. `onWait`, when set, does the waiting for the
    // peer, here and in every later wait.
    static TcpConnection Open(in_addr address, std::uint16_t port, std::string_view peer, Timeout timeout,
                              WaitingHandler onWait = {});

    void SendAll(std::string_view bytes, Timeout timeout);
    // Waits at most `timeout` for data; returns 0 once the peer has closed the connection and
    // nothing when the time ran out.
    std::optional<std::size_t> ReceiveSome(char* buffer, std::size_t capacity, Timeout timeout);

private:
    TcpConnection(UniqueFd fd, WaitingHandler onWait) : fd_(std::move(fd)), onWait_(std::move(onWait)) {}

    // Waits for `events` on the socket; false when the time is up.
    bool WaitFor(short events, Timeout timeout) const;

    UniqueFd fd_;
    WaitingHandler onWait_;
};

}  // namespace vorn::detail
