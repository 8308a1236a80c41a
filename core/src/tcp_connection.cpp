/*
 * Connects to an IPv4 address over TCP and moves bytes both ways on a non-blocking socket,
 * throwing FetchError on failure. Open, SendAll and ReceiveSome each try the system call first
 * and, on EINPROGRESS or EAGAIN, wait through WaitFor. WaitFor either blocks in poll itself or,
 * when a waiting handler was given, only checks the socket and leaves the waiting to the handler
 * between checks.
 */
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

#include "vorn/fetch_error.h"

namespace vorn::detail {
namespace {

using Clock = std::chrono::steady_clock;

// Waits for `events` once; false when the time is up.
bool PollOnce(int fd, short events, std::chrono::milliseconds wait) {
    pollfd entry{fd, events, 0};
    // poll takes an int of milliseconds, where a negative value means waiting forever, so the wait
    // is clamped into 0..INT_MAX.
    const int ready = ::poll(&entry, 1, static_cast<int>(std::clamp<std::int64_t>(wait.count(), 0, INT_MAX)));
    // An error other than EINTR is left to the following call to report.
    return ready > 0 || (ready < 0 && errno != EINTR);
}

[[noreturn]] void FailConnect(std::string_view peer, int error) {
    throw FetchError("Connect to " + std::string(peer) + " failed: " + std::strerror(error));
}

}  // namespace

TcpConnection TcpConnection::Open(in_addr address, std::uint16_t port, std::string_view peer, Timeout timeout,
                                  WaitingHandler onWait) {
    // Non-blocking, so connect answers EINPROGRESS at once and the wait for it can be bounded by
    // the timeout.
    UniqueFd socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!socket.Valid()) {
        FailConnect(peer, errno);
    }
    TcpConnection connection(std::move(socket), std::move(onWait));
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_addr = address;
    remote.sin_port = htons(port);
    if (::connect(connection.fd_.Get(), reinterpret_cast<const sockaddr*>(&remote), sizeof remote) == 0) {
        return connection;
    }
    if (errno != EINPROGRESS) {
        FailConnect(peer, errno);
    }
    // POLLOUT arrives when the connect has finished, whether or not it succeeded.
    if (!connection.WaitFor(POLLOUT, timeout)) {
        throw FetchError("Connection to " + std::string(peer) + " timed out.");
    }
    int error = 0;
    socklen_t length = sizeof error;
    // SO_ERROR holds the outcome of the connect, 0 when it succeeded; when getsockopt itself
    // fails, its errno is reported instead.
    if (::getsockopt(connection.fd_.Get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
        FailConnect(peer, error != 0 ? error : errno);
    }
    return connection;
}

bool TcpConnection::WaitFor(short events, Timeout timeout) const {
    const auto deadline = Clock::now() + timeout;
    const auto direction = events == POLLIN ? SocketWait::Direction::Read : SocketWait::Direction::Write;
    for (;;) {
        // Rounded up, so 0.4 ms left counts as 1 ms rather than ending the wait early; it is never
        // negative once the deadline has passed.
        const auto left = std::max(std::chrono::ceil<Timeout>(deadline - Clock::now()), Timeout{0});
        // With a waiting handler the socket is only looked at here: the handler does the waiting.
        if (PollOnce(fd_.Get(), events, onWait_ ? Timeout{0} : left)) return true;
        // At the deadline the socket has still been checked one last time.
        if (left == Timeout{0}) return false;
        if (onWait_) onWait_({fd_.Get(), direction, left});
    }
}

void TcpConnection::SendAll(std::string_view bytes, Timeout timeout) {
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error instead of a SIGPIPE.
        const ssize_t sent = ::send(fd_.Get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(sent));
        } else if (sent < 0 && errno == EAGAIN) {
            // Each wait gets the full timeout, so a slow but steady peer is not cut off.
            if (!WaitFor(POLLOUT, timeout)) throw FetchError("Error writing data to socket: timed out");
        } else if (sent < 0 && errno != EINTR) {
            throw FetchError(std::string("Error writing data to socket: ") + std::strerror(errno));
        }
    }
}

std::optional<std::size_t> TcpConnection::ReceiveSome(char* buffer, std::size_t capacity, Timeout timeout) {
    for (;;) {
        const ssize_t received = ::recv(fd_.Get(), buffer, capacity, 0);
        // A result of 0 means the peer closed the connection; nullopt is returned only when the
        // wait times out.
        if (received >= 0) {
            return static_cast<std::size_t>(received);
        }
        if (errno == EAGAIN) {
            if (!WaitFor(POLLIN, timeout)) return std::nullopt;
        } else if (errno != EINTR) {
            throw FetchError("Error reading data from socket");
        }
    }
}

}  // namespace vorn::detail
