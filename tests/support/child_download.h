#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

namespace vorn::test {

// A download of `link` into `path` in a child process, to be ended from outside in the middle.
// A child left to finish exits with 0 after a finished download and with 1, after writing the
// failure's message to stderr, after a failed one.
class ChildDownload {
public:
    struct Steps {
        std::function<void()> first;   // runs in the child before the download starts
        std::function<void()> atBody;  // runs in the child when the first body bytes arrive
    };

    ChildDownload(const std::string& link, const std::string& path, Steps steps = {});
    ChildDownload(const ChildDownload&) = delete;
    ChildDownload& operator=(const ChildDownload&) = delete;
    // Kills the child if it still runs.
    ~ChildDownload();

    // True once the child has received body bytes; false when it ended first or sent nothing
    // for 10 seconds.
    bool WaitForBody();
    void Signal(int signal);
    // Sends `signal` (none when 0) and waits for the child's end; returns its wait status, that
    // of SIGKILL when the child was still there after 10 seconds.
    int End(int signal);

private:
    pid_t pid_ = -1;
    int channel_ = -1;
};

// Every entry of a folder, hidden ones included, with its permission bits and content.
std::map<std::string, std::string> FolderState(const std::filesystem::path& folder);

}  // namespace vorn::test
