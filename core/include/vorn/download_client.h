#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "vorn/fetch_error.h"
#include "vorn/socket_wait.h"

namespace vorn {

// Called after every block read: the declared body length (0 while headers are read and for
// chunked replies, -1 when no valid length is declared) and the bytes received so far.
using DataReceivedHandler = std::function<void(std::int64_t contentLength, std::int64_t readCount)>;

struct DownloadClientLimits {
    std::chrono::milliseconds connectTimeout{3'000};
    std::chrono::milliseconds idleTimeout{30'000};
};

// Fetches one link at a time into a file. The body is written into a file that has no name (a
// hidden temporary file beside the target where the file system cannot make nameless files) and
// takes the target's name in one step only when the transfer succeeded.
class DownloadClient {
public:
    explicit DownloadClient(DownloadClientLimits limits = {});

    DataReceivedHandler OnDataReceived;
    // Without it a transfer blocks in its waits until the socket is ready or the time is up.
    WaitingHandler OnWaiting;

    // Throws FetchError on any failure, its message what the person is shown after the link;
    // an existing file at `path` is then left untouched.
    void Get(const std::string& link, const std::string& path);

private:
    DownloadClientLimits limits_;
};

}  // namespace vorn
