#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace vorn::test {

// An HTTP server on 127.0.0.1 whose answers a test scripts byte by byte. It listens on a port
// chosen by the system and serves one connection at a time on a background thread: it reads the
// request head (up to the empty line), records it and hands the connection to the handler.
// The connection is closed when the handler returns.
class ScriptedServer {
public:
    class Connection {
    public:
        Connection(int fd, std::string requestHead, ScriptedServer& server);
        Connection(const Connection&) = delete;
        Connection& operator=(const Connection&) = delete;
        ~Connection();

        const std::string& requestHead() const { return requestHead_; }
        // The second word of the request line, e.g. "/a/b?c".
        std::string requestTarget() const;
        // Sends everything, or stops quietly once the client has gone or the server is being
        // stopped, and then returns false.
        bool send(std::string_view bytes);
        // Waits, but returns early when the server is being stopped or the client has gone.
        void pause(std::chrono::milliseconds duration);
        // Aborts the connection with a TCP reset instead of an orderly close.
        void reset();

    private:
        int fd_;
        std::string requestHead_;
        ScriptedServer& server_;
    };

    using Handler = std::function<void(Connection&)>;

    explicit ScriptedServer(Handler handler);
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;
    ~ScriptedServer();

    std::uint16_t port() const { return port_; }
    // "http://127.0.0.1:PORT" followed by `pathAndQuery`.
    std::string url(std::string_view pathAndQuery) const;
    // The request heads received so far, in order; one entry per accepted connection.
    std::vector<std::string> requestHeads() const;

    // A complete reply with a Content-Length header, the extra headers and the body.
    static std::string Reply(int status, std::string_view reason, std::string_view body,
                             std::vector<std::pair<std::string, std::string>> extraHeaders = {});

private:
    void serve();
    void serveConnection(int fd);
    std::string readRequestHead(int fd);
    // Waits for `events` on `fd`; false once the server is being stopped.
    bool waitReady(int fd, short events);

    Handler handler_;
    int listenFd_ = -1;
    int wakeFds_[2] = {-1, -1};
    std::uint16_t port_ = 0;
    std::atomic<bool> stopping_{false};
    mutable std::mutex headsMutex_;
    std::vector<std::string> requestHeads_;
    std::thread thread_;
};

// A handler that answers every request with `reply`, sent in one piece.
ScriptedServer::Handler Answer(std::string reply);

// A handler that sends the head, and after `pause` the body, so that the client's first read
// takes the head alone.
ScriptedServer::Handler HeadThenBody(std::string head, std::string body,
                                     std::chrono::milliseconds pause = std::chrono::milliseconds(100));

}  // namespace vorn::test
