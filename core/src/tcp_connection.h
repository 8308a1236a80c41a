#pragma once

#include <netinet/in.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "vorn/unique_fd.h"

namespace vorn::detail {

class SocketError : public std::runtime_error {
public:
    enum class Kind { ConnectTimedOut, ConnectFailed, TimedOut, ReadFailed, WriteFailed };

    SocketError(Kind kind, int error);
    Kind kind() const { return kind_; }
    int error() const { return error_; }  // errno, 0 for a time-out

private:
    Kind kind_;
    int error_;
};

// A blocking TCP connection whose waits are bounded by poll().
class TcpConnection {
public:
    using Timeout = std::chrono::milliseconds;

    static TcpConnection Open(in_addr address, std::uint16_t port, Timeout timeout);

    void SendAll(std::string_view bytes, Timeout timeout);
    // Waits at most `timeout` for data; returns 0 once the peer has closed the connection.
    std::size_t ReceiveSome(char* buffer, std::size_t capacity, Timeout timeout);

private:
    explicit TcpConnection(UniqueFd fd) : fd_(std::move(fd)) {}

    UniqueFd fd_;
};

}  // namespace vorn::detail
