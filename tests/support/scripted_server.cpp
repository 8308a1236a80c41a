/*
 * Serves scripted HTTP answers on loopback. The constructor binds a port, opens a wake pipe and
 * starts a thread running serve, which takes one connection at a time. For each, it reads and
 * records the request head, then runs the handler with a Connection. Every wait goes through
 * waitReady, which polls the socket together with the wake pipe. The destructor's byte on that
 * pipe, plus stopping_, therefore makes accept, reads, sends and pauses return so the thread can
 * be joined.
 */
#include "scripted_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace vorn::test {
namespace {

// Caps a head that never reaches its empty line, so reading it stops.
constexpr std::size_t kMaxRequestHead = 64 * 1024;

[[noreturn]] void ThrowSystemError(const char* what) {
    throw std::runtime_error(std::string("ScriptedServer: ") + what + ": " + std::strerror(errno));
}

}  // namespace

ScriptedServer::Connection::Connection(int fd, std::string requestHead, ScriptedServer& server)
    : fd_(fd), requestHead_(std::move(requestHead)), server_(server) {}

ScriptedServer::Connection::~Connection() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

// Takes the text between the first blank and the next blank or line end, or the rest of the head
// when neither follows. For "GET /a?b HTTP/1.1" that is "/a?b"; with no blank at all it is empty.
std::string ScriptedServer::Connection::requestTarget() const {
    const auto firstBlank = requestHead_.find(' ');
    if (firstBlank == std::string::npos) {
        return {};
    }
    const auto secondBlank = requestHead_.find_first_of(" \r\n", firstBlank + 1);
    return requestHead_.substr(firstBlank + 1, secondBlank - firstBlank - 1);
}

bool ScriptedServer::Connection::send(std::string_view bytes) {
    while (fd_ >= 0 && !bytes.empty()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error rather than a SIGPIPE that
        // ends the process.
        const ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && (errno == EINTR || errno == EAGAIN)) {
            // The socket is non-blocking, so a full send buffer gives EAGAIN. The loop then waits
            // for room and gives up only when the server stops.
            if (errno == EAGAIN && !server_.waitReady(fd_, POLLOUT)) {
                return false;
            }
            continue;
        }
        if (sent <= 0) {
            return false;  // the client has gone; the script simply ends
        }
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return fd_ >= 0;
}

void ScriptedServer::Connection::pause(std::chrono::milliseconds duration) {
    const auto deadline = std::chrono::steady_clock::now() + duration;
    // POLLRDHUP ends the wait when the peer shuts its side, and the wake pipe ends it on stop.
    // After reset, fd_ is -1 and only the pipe is watched.
    pollfd fds[2] = {{server_.wakeFds_[0], POLLIN, 0}, {fd_, POLLRDHUP, 0}};
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return;
        }
        const int ready = ::poll(fds, fd_ >= 0 ? 2 : 1, static_cast<int>(left.count()));
        if (ready > 0 || (ready < 0 && errno != EINTR)) {
            return;  // the server is stopping, or the client has gone and nothing more can reach it
        }
    }
}

void ScriptedServer::Connection::reset() {
    if (fd_ < 0) {
        return;
    }
    // Linger on with a zero timeout makes close send a reset and drop unsent data.
    const linger abortive{1, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
    ::close(fd_);
    fd_ = -1;
}

ScriptedServer::ScriptedServer(Handler handler) : handler_(std::move(handler)) {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) {
        ThrowSystemError("socket");
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listenFd_, 16) != 0 ||
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        ::pipe2(wakeFds_, O_CLOEXEC) != 0) {
        const int error = errno;
        ::close(listenFd_);
        errno = error;
        ThrowSystemError("listen");
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
}

ScriptedServer::~ScriptedServer() {
    stopping_ = true;
    const char wake = 'x';
    // The byte is never read, so every later waitReady on the thread also sees POLLIN and returns
    // false at once.
    [[maybe_unused]] const auto written = ::write(wakeFds_[1], &wake, 1);
    thread_.join();
    ::close(listenFd_);
    ::close(wakeFds_[0]);
    ::close(wakeFds_[1]);
}

std::string ScriptedServer::url(std::string_view pathAndQuery) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(pathAndQuery);
}

std::vector<std::string> ScriptedServer::requestHeads() const {
    std::lock_guard lock(headsMutex_);
    return requestHeads_;
}

std::string ScriptedServer::Reply(int status, std::string_view reason, std::string_view body,
                                  std::vector<std::pair<std::string, std::string>> extraHeaders) {
    std::string reply = "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason) + "\r\n";
    reply += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    for (const auto& [name, value] : extraHeaders) {
        reply += name + ": " + value + "\r\n";
    }
    reply += "\r\n";
    reply += body;
    return reply;
}

bool ScriptedServer::waitReady(int fd, short events) {
    pollfd fds[2] = {{fd, events, 0}, {wakeFds_[0], POLLIN, 0}};
    while (!stopping_) {
        const int ready = ::poll(fds, 2, -1);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        // The wake pipe is checked before the socket, so a stop wins over a socket that is ready
        // at the same moment.
        if (ready < 0 || (fds[1].revents & POLLIN) != 0) {
            return false;
        }
        if (fds[0].revents != 0) {
            return true;
        }
    }
    return false;
}

void ScriptedServer::serve() {
    while (waitReady(listenFd_, POLLIN)) {
        // Non-blocking sockets make recv and send return EAGAIN rather than block, keeping every
        // wait inside waitReady where a stop can end it.
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd >= 0) {
            serveConnection(fd);
        }
    }
}

std::string ScriptedServer::readRequestHead(int fd) {
    std::string head;
    char block[4096];
    // Stops at the empty line, at the cap, at end of stream or error, or on stop. Bytes after the
    // empty line in the same block stay in head.
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < kMaxRequestHead &&
           waitReady(fd, POLLIN)) {
        const ssize_t received = ::recv(fd, block, sizeof block, 0);
        if (received < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        }
        if (received <= 0) {
            break;
        }
        head.append(block, static_cast<std::size_t>(received));
    }
    return head;
}

void ScriptedServer::serveConnection(int fd) {
    std::string head = readRequestHead(fd);
    {
        std::lock_guard lock(headsMutex_);
        requestHeads_.push_back(head);
    }
    // The head is recorded even when empty or cut short; the Connection closes fd when this
    // function returns.
    Connection connection(fd, std::move(head), *this);
    if (!stopping_) {
        handler_(connection);
    }
}

ScriptedServer::Handler Answer(std::string reply) {
    return [reply = std::move(reply)](ScriptedServer::Connection& connection) { connection.send(reply); };
}

ScriptedServer::Handler HeadThenBody(std::string head, std::string body, std::chrono::milliseconds pause) {
    return [head = std::move(head), body = std::move(body), pause](ScriptedServer::Connection& connection) {
        connection.send(head);
        connection.pause(pause);
        connection.send(body);
    };
}

}  // namespace vorn::test
