#include "vorn/download_client.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <system_error>

#include "http_exchange.h"
#include "part_file.h"

namespace vorn {
namespace {

[[noreturn]] void FailCreation(const std::string& path, int error) {
    throw TransferError("Unable to create file \"" + path + "\": " + std::strerror(error));
}

// A folder cannot be replaced, and a file we may not write stays as it is. A name that is too
// long, or a folder that cannot be searched, fails here, before anything is fetched.
void CheckTarget(const std::string& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
        if (errno != ENOENT) {
            FailCreation(path, errno);
        }
        return;
    }
    if (S_ISREG(status.st_mode) && ::access(path.c_str(), W_OK) != 0) {
        FailCreation(path, errno);
    }
    if (::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
        FailCreation(path, EISDIR);
    }
}

// One transfer: the reply of one link streamed into its part file.
class Transfer {
public:
    Transfer(const std::string& path, detail::PartFile& file, const DataReceivedHandler& onDataReceived)
        : path_(path), file_(file), onDataReceived_(onDataReceived) {}

    void Run(const std::string& link, const DownloadClientLimits& limits) {
        detail::ExchangeLimits exchangeLimits;
        exchangeLimits.connectTimeout = limits.connectTimeout;
        exchangeLimits.idleTimeout = limits.idleTimeout;
        detail::HttpExchange exchange(link, exchangeLimits, {});
        exchange.onBlock = [this](std::size_t size) { CountBlock(size); };

        const ReplyHead head = exchange.ReadFinalHead();
        if (head.status.code != 200) {
            throw TransferError("Unexpected response status code: " + std::to_string(head.status.code));
        }
        if (head.IsChunked()) {
            ReceiveChunked(exchange);
        } else {
            ReceiveByLength(exchange, head.ContentLength().value_or(-1));
        }
        if (const int error = file_.Flush(); error != 0) {
            FailWrite(error);
        }
    }

private:
    void CountBlock(std::size_t size) {
        readCount_ += static_cast<std::int64_t>(size);
        if (onDataReceived_) {
            onDataReceived_(contentLength_, readCount_);
        }
    }

    [[noreturn]] void FailWrite(int error) {
        throw TransferError("Unable to write file \"" + path_ + "\": " + std::strerror(error));
    }

    void Write(std::string_view bytes) {
        if (const int error = file_.Write(bytes); error != 0) {
            FailWrite(error);
        }
    }

    void ReceiveChunked(detail::HttpExchange& exchange) {
        ChunkedDecoder decoder;
        std::string data;
        decoder.Decode(exchange.Pending(), data);
        Write(data);
        char block[kReadBlockSize];
        while (!decoder.Finished()) {
            const std::size_t received = exchange.ReadSome(block, sizeof block);
            if (received == 0) {
                throw TransferError("The connection closed before the end of the chunked data");
            }
            data.clear();
            decoder.Decode(std::string_view(block, received), data);
            Write(data);
        }
    }

    void ReceiveByLength(detail::HttpExchange& exchange, std::int64_t declared) {
        const std::string& early = exchange.Pending();
        const auto earlySize = static_cast<std::int64_t>(early.size());
        const std::size_t keep = declared >= 0 ? static_cast<std::size_t>(std::min(declared, earlySize)) : early.size();
        if (file_.Write(std::string_view(early).substr(0, keep)) != 0 || file_.Flush() != 0) {
            throw TransferError("Stream write error");
        }
        readCount_ = earlySize;
        contentLength_ = declared < 0 ? -1 : declared;  // a negative length declares nothing

        char block[kReadBlockSize];
        for (std::int64_t remaining = declared - earlySize; declared < 0 || remaining > 0;) {
            const std::size_t wanted = declared < 0 ? sizeof block : static_cast<std::size_t>(std::min<std::int64_t>(remaining, sizeof block));
            const std::size_t received = exchange.ReadSome(block, wanted);
            if (received == 0 && declared < 0) {
                return;
            }
            if (received == 0) {
                throw TransferError("The connection closed after " + std::to_string(declared - remaining) +
                                    " of " + std::to_string(declared) + " bytes");
            }
            remaining -= static_cast<std::int64_t>(received);
            Write(std::string_view(block, received));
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
    std::optional<detail::PartFile> file;
    try {
        file.emplace(path);
    } catch (const std::system_error& error) {
        FailCreation(path, error.code().value());
    }
    try {
        Transfer(path, *file, OnDataReceived).Run(link, limits_);
    } catch (const detail::FetchFailure& failure) {
        throw TransferError(failure.what());
    } catch (const HttpReplyError& failure) {
        throw TransferError(failure.what());
    }
    if (const int error = file->Commit(); error != 0) {
        throw TransferError("Unable to create file \"" + path + "\": " + std::strerror(error));
    }
}

}  // namespace vorn
