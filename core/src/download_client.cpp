#include "vorn/download_client.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "body_reader.h"
#include "http_exchange.h"
#include "part_file.h"

namespace vorn {
namespace {

// A folder cannot be replaced, and a file we may not write stays as it is. A name that is too
// long, or a folder that cannot be searched, fails here, before anything is fetched.
void CheckTarget(const std::string& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
        if (errno != ENOENT) {
            detail::FailCreation(path, errno);
        }
        return;
    }
    if (S_ISREG(status.st_mode) && ::access(path.c_str(), W_OK) != 0) {
        detail::FailCreation(path, errno);
    }
    if (::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
        detail::FailCreation(path, EISDIR);
    }
}

// One transfer: the reply of one link streamed into its part file.
class Transfer {
public:
    Transfer(const std::string& path, detail::PartFile& file, const DataReceivedHandler& onDataReceived)
        : path_(path), file_(file), onDataReceived_(onDataReceived) {}

    void Run(const std::string& link, const DownloadClientLimits& limits, const WaitingHandler& onWaiting) {
        const detail::ExchangeLimits exchangeLimits(limits.connectTimeout, limits.idleTimeout);
        detail::HttpExchange exchange(link, exchangeLimits, {}, onWaiting);
        exchange.OnBlock = [this](std::size_t size) { CountBlock(size); };

        const ReplyHead head = exchange.ReadFinalHead();
        if (head.status.code != 200) {
            throw FetchError("Unexpected response status code: " + std::to_string(head.status.code));
        }
        const BodyFraming framing = DecideFraming(head);
        detail::BodyReader reader(exchange, framing);
        TakeBodyFromHead(reader.FromHead(exchange.Pending()), framing, exchange.Pending().size());
        char block[kReadBlockSize];
        reader.ReadRest(block, [this](std::string_view bytes) { Write(bytes); });
        if (const int error = file_.Flush(); error != 0) {
            FailWrite(error);
        }
    }

private:
    // Every block read from the connection raises the event: while the head is read the length
    // is 0, and a chunked reply keeps it at 0.
    void CountBlock(std::size_t size) {
        readCount_ += static_cast<std::int64_t>(size);
        if (onDataReceived_) {
            onDataReceived_(contentLength_, readCount_);
        }
    }

    // The body bytes that arrived with the head. Outside a chunked reply they are written at
    // once, and the count starts afresh at the number of bytes received after the head.
    void TakeBodyFromHead(std::string_view body, const BodyFraming& framing, std::size_t receivedAfterHead) {
        if (framing.kind == BodyFraming::Kind::Chunked) {
            Write(body);
            return;
        }
        if (file_.Write(body) != 0 || file_.Flush() != 0) {
            throw FetchError("Stream write error");
        }
        readCount_ = static_cast<std::int64_t>(receivedAfterHead);
        contentLength_ = framing.kind == BodyFraming::Kind::ByLength ? framing.length : -1;
    }

    [[noreturn]] void FailWrite(int error) {
        throw FetchError("Unable to write file \"" + path_ + "\": " + std::strerror(error));
    }

    void Write(std::string_view bytes) {
        if (const int error = file_.Write(bytes); error != 0) {
            FailWrite(error);
        }
    }

    const std::string& path_;
    detail::PartFile& file_;
    const DataReceivedHandler& onDataReceived_;
    std::int64_t contentLength_ = 0;
    std::int64_t readCount_ = 0;
};

}  // namespace

DownloadClient::DownloadClient(DownloadClientLimits limits) : limits_(limits) {}

void DownloadClient::Get(const std::string& link, const std::string& path) {
    CheckTarget(path);
    detail::PartFile file(path);
    Transfer(path, file, OnDataReceived).Run(link, limits_, OnWaiting);
    if (const int error = file.Commit(); error != 0) {
        detail::FailCreation(path, error);
    }
}

}  // namespace vorn
