// Serves the files of one folder over HTTP on 127.0.0.1, one connection at a time, with
// sendfile, so that the server is never the slow end of a benchmark. Prints its port, then
// serves until it is killed.
//
//   vorn_bench_file_server <folder>
//
// Only "GET /<name>" of a plain file name is answered with 200; everything else gets 404.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>

namespace {

constexpr std::size_t kHeadLimit = 8192;

int Listen() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 16) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        std::perror("vorn_bench_file_server: listen");
        return -1;
    }
    std::printf("%u\n", ntohs(address.sin_port));
    std::fflush(stdout);
    return fd;
}

// The request head, up to its blank line; empty when the client went or sent too much.
std::string ReadHead(int client) {
    std::string head;
    char block[1024];
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < kHeadLimit) {
        const ssize_t received = ::recv(client, block, sizeof block, 0);
        if (received <= 0) return {};
        head.append(block, static_cast<std::size_t>(received));
    }
    return head;
}

// The file name of "GET /<name> HTTP/1.x"; empty when the request is anything else.
std::string RequestedName(std::string_view head) {
    if (!head.starts_with("GET /")) return {};
    head.remove_prefix(5);
    const std::string_view name = head.substr(0, head.find(' '));
    if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\?%\r\n") != std::string_view::npos) {
        return {};
    }
    return std::string(name);
}

bool SendAll(int client, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t sent = ::send(client, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

void Serve(int client, const std::string& folder) {
    const std::string name = RequestedName(ReadHead(client));
    const int file = name.empty() ? -1 : ::open((folder + "/" + name).c_str(), O_RDONLY | O_CLOEXEC);
    struct stat status {};
    if (file < 0 || ::fstat(file, &status) != 0 || !S_ISREG(status.st_mode)) {
        SendAll(client, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        if (file >= 0) ::close(file);
        return;
    }
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                             std::to_string(status.st_size) + "\r\nConnection: close\r\n\r\n";
    if (SendAll(client, head)) {
        off_t offset = 0;
        while (offset < status.st_size && ::sendfile(client, file, &offset, status.st_size - offset) > 0) {
        }
    }
    ::close(file);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vorn_bench_file_server <folder>\n");
        return 2;
    }
    const int listener = Listen();
    if (listener < 0) return 1;
    for (;;) {
        const int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        Serve(client, argv[1]);
        ::shutdown(client, SHUT_WR);
        ::close(client);
    }
}
