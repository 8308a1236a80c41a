/*
 * Builds two loopback endpoints a client cannot reach. ClosedLocalPort binds a socket to learn a
 * free port and closes it, so nothing listens there. UnansweredListener listens with a zero
 * backlog and fills its queue with connections it never accepts, so a further attempt hangs.
 */
#include "unreachable_ports.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <stdexcept>

namespace vorn::test {
namespace {

sockaddr_in Loopback(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

// A socket bound to 127.0.0.1 on a port of the system's choice.
int BoundSocket(std::uint16_t& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("cannot bind a local socket");
    }
    port = ntohs(address.sin_port);
    return fd;
}

// True when the connection was established within a short wait.
bool ConnectBriefly(int fd, std::uint16_t port) {
    // The send timeout also bounds a blocking connect, so an attempt stuck behind the full queue
    // fails after 100 ms instead of waiting.
    const timeval wait{0, 100'000};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
    const sockaddr_in address = Loopback(port);
    return ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

}  // namespace

std::uint16_t ClosedLocalPort() {
    std::uint16_t port = 0;
    ::close(BoundSocket(port));
    return port;
}

UnansweredListener::UnansweredListener() {
    listenFd_ = BoundSocket(port_);
    ::listen(listenFd_, 0);
    // Fillers connect until one does not complete in time, which marks the queue as full; that
    // last socket is kept too and closed by the destructor. If all 16 connect, the constructor
    // throws.
    for (int i = 0; i < 16; ++i) {
        const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        fillers_.push_back(filler);
        if (!ConnectBriefly(filler, port_)) {
            return;  // the queue is full: further attempts go unanswered
        }
    }
    throw std::runtime_error("the listen queue never filled up");
}

UnansweredListener::~UnansweredListener() {
    for (const int fd : fillers_) ::close(fd);
    ::close(listenFd_);
}

}  // namespace vorn::test
