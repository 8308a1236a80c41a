/*
 * Runs a DownloadClient download in a forked child so the parent can watch it and end it. The
 * child writes one byte to a pipe when body bytes with a positive content length first arrive.
 * WaitForBody polls for that byte, and End signals the child and reaps it. The destructor kills
 * and reaps a child that still runs, then closes the pipe. FolderState records each entry's
 * permission bits and content, so a test can compare a folder before and after.
 */
#include "child_download.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <exception>

#include "temp_dir.h"
#include "vorn/download_client.h"

namespace vorn::test {

ChildDownload::ChildDownload(const std::string& link, const std::string& path, Steps steps) {
    int channel[2];
    if (::pipe(channel) != 0) {
        return;
    }
    pid_ = ::fork();
    if (pid_ == 0) {
        ::close(channel[0]);
        if (steps.first) steps.first();
        DownloadClient client({std::chrono::seconds(5), std::chrono::seconds(60)});
        bool told = false;
        // Only the first call with a positive content length writes to the pipe and runs atBody;
        // told keeps later calls silent.
        client.OnDataReceived = [&](std::int64_t contentLength, std::int64_t) {
            if (contentLength <= 0 || told) return;
            told = true;
            [[maybe_unused]] const auto written = ::write(channel[1], "b", 1);
            if (steps.atBody) steps.atBody();
        };
        try {
            client.Get(link, path);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "The child's download failed: %s\n", error.what());
            ::_exit(1);
        }
        ::_exit(0);
    }
    ::close(channel[1]);
    channel_ = channel[0];
}

ChildDownload::~ChildDownload() {
    if (pid_ > 0) {
        End(SIGKILL);
    }
    if (channel_ >= 0) {
        ::close(channel_);
    }
}

bool ChildDownload::WaitForBody() {
    pollfd ready{channel_, POLLIN, 0};
    char told = 0;
    return ::poll(&ready, 1, 10'000) == 1 && ::read(channel_, &told, 1) == 1;
}

void ChildDownload::Signal(int signal) { ::kill(pid_, signal); }

int ChildDownload::End(int signal) {
    if (signal != 0) {
        Signal(signal);
    }
    int status = 0;
    // Polls every 10 ms. After 1000 polls, about 10 seconds, it sends SIGKILL and then waits
    // blocking, so the returned status is that of the kill.
    for (int waited = 0; ::waitpid(pid_, &status, WNOHANG) == 0; ++waited) {
        if (waited == 1000) {
            Signal(SIGKILL);  // a child that outlives 10 seconds is reported as killed
            ::waitpid(pid_, &status, 0);
            break;
        }
        ::usleep(10'000);
    }
    pid_ = -1;
    return status;
}

std::map<std::string, std::string> FolderState(const std::filesystem::path& folder) {
    std::map<std::string, std::string> state;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const auto permissions = static_cast<unsigned>(entry.symlink_status().permissions());
        state[entry.path().filename().string()] = std::to_string(permissions) + " " + ReadFileContent(entry.path());
    }
    return state;
}

}  // namespace vorn::test
