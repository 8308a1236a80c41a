#include "tcp_connection.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <utility>

namespace vorn::detail {
namespace {

using Clock = std::chrono::steady_clock;

// Waits for `events`; false when the time is up.
bool WaitFor(int fd, short events, TcpConnection::Timeout timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd entry{fd, events, 0};
        const int ready = ::poll(&entry, 1, static_cast<int>(std::clamp<std::int64_t>(left.count(), 0, INT_MAX)));
        if (ready > 0) return true;
        if (ready == 0) return false;
        if (errno != EINTR) return true;  // let the following call report the error
    }
}

std::string Describe(SocketError::Kind kind, int error) {
    switch (kind) {
        case SocketError::Kind::ConnectTimedOut:
        case SocketError::Kind::TimedOut:
            return "timed out";
        default:
            return std::strerror(error);
    }
}

}  // namespace

SocketError::SocketError(Kind kind, int error)
    : std::runtime_error(Describe(kind, error)), kind_(kind), error_(error) {}

TcpConnection TcpConnection::Open(in_addr address, std::uint16_t port, Timeout timeout) {
    UniqueFd socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!socket.Valid()) {
        throw SocketError(SocketError::Kind::ConnectFailed, errno);
    }
    const int fd = socket.Get();
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_addr = address;
    peer.sin_port = htons(port);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0) {
        if (errno != EINPROGRESS) {
            throw SocketError(SocketError::Kind::ConnectFailed, errno);
        }
        if (!WaitFor(fd, POLLOUT, timeout)) {
            throw SocketError(SocketError::Kind::ConnectTimedOut, 0);
        }
        int error = 0;
        socklen_t length = sizeof error;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
            throw SocketError(SocketError::Kind::ConnectFailed, error != 0 ? error : errno);
        }
    }
    return TcpConnection(std::move(socket));
}

void TcpConnection::SendAll(std::string_view bytes, Timeout timeout) {
    while (!bytes.empty()) {
        const ssize_t sent = ::send(fd_.Get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(sent));
        } else if (sent < 0 && errno == EAGAIN) {
            if (!WaitFor(fd_.Get(), POLLOUT, timeout)) throw SocketError(SocketError::Kind::TimedOut, 0);
        } else if (sent < 0 && errno != EINTR) {
            throw SocketError(SocketError::Kind::WriteFailed, errno);
        }
    }
}

std::size_t TcpConnection::ReceiveSome(char* buffer, std::size_t capacity, Timeout timeout) {
    for (;;) {
        const ssize_t received = ::recv(fd_.Get(), buffer, capacity, 0);
        if (received >= 0) {
            return static_cast<std::size_t>(received);
        }
        if (errno == EAGAIN) {
            if (!WaitFor(fd_.Get(), POLLIN, timeout)) throw SocketError(SocketError::Kind::TimedOut, 0);
        } else if (errno != EINTR) {
            throw SocketError(SocketError::Kind::ReadFailed, errno);
        }
    }
}

}  // namespace vorn::detail
