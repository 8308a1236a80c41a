// The web server of the end-to-end scripts, on 127.0.0.1 with a port of the system's choosing.
// It prints the port, then serves until it is killed:
//   /page         a page that links /slow.mp3, /missing.mp3 and /fine.mp3
//   /slow.mp3     the first 1,000 of 100,000 bytes, then "stalled" on its output, then the rest
//                 once the file named by its argument exists
//   /missing.mp3  404
//   anything else a short body
//
//   vorn_e2e_server <go-ahead file>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "scripted_server.h"

using vorn::test::ScriptedServer;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vorn_e2e_server <go-ahead file>\n");
        return 2;
    }
    const std::filesystem::path goAhead = argv[1];
    std::uint16_t port = 0;
    ScriptedServer server([&](ScriptedServer::Connection& connection) {
        const std::string target = connection.requestTarget();
        const std::string base = "http://127.0.0.1:" + std::to_string(port);
        if (target == "/page") {
            std::string page;
            for (const char* name : {"slow.mp3", "missing.mp3", "fine.mp3"})
                page += "<a href=\"" + base + "/" + name + "\">" + name + "</a>\n";
            connection.send(ScriptedServer::Reply(200, "OK", page));
        } else if (target == "/slow.mp3") {
            const std::string body(100'000, 's');
            connection.send("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n" + body.substr(0, 1000));
            std::printf("stalled\n");
            std::fflush(stdout);
            while (!std::filesystem::exists(goAhead))
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            connection.send(body.substr(1000));
        } else if (target == "/missing.mp3") {
            connection.send(ScriptedServer::Reply(404, "Not Found", ""));
        } else {
            connection.send(ScriptedServer::Reply(200, "OK", "body of " + target));
        }
    });
    port = server.port();
    std::printf("%u\n", port);
    std::fflush(stdout);
    for (;;)
        ::pause();
}
