#include "vorn/page_client.h"

#include <algorithm>
#include <vector>

#include "http_exchange.h"
#include "vorn/charset.h"

namespace vorn {
namespace {

// Pages can run to tens of megabytes; reading them in large steps keeps the system calls few.
constexpr std::size_t kPageReadSize = 256 * 1024;

std::string DescribeSize(std::uint64_t bytes) {
    constexpr std::uint64_t kMiB = 1 << 20;
    return bytes % kMiB == 0 ? std::to_string(bytes / kMiB) + " MiB" : std::to_string(bytes) + " bytes";
}

// Collects a page body, refusing one beyond the size limit.
class PageBody {
public:
    explicit PageBody(std::uint64_t maxBytes) : maxBytes_(maxBytes) {}

    void Append(std::string_view bytes) {
        if (bytes.size() > maxBytes_ - text_.size()) {
            TooLarge();
        }
        text_.append(bytes);
    }
    // Makes room for a declared length at once, so that a large page is not copied as it grows.
    void Expect(std::int64_t declared) {
        if (static_cast<std::uint64_t>(declared) > maxBytes_) {
            TooLarge();
        }
        text_.reserve(static_cast<std::size_t>(declared));
    }
    std::string& Text() { return text_; }

private:
    [[noreturn]] void TooLarge() const {
        throw detail::FetchFailure("The page is larger than " + DescribeSize(maxBytes_));
    }

    std::uint64_t maxBytes_;
    std::string text_;
};

void ReceiveChunked(detail::HttpExchange& exchange, PageBody& body) {
    ChunkedDecoder decoder;
    std::string data;
    decoder.Decode(exchange.Pending(), data);
    body.Append(data);
    std::vector<char> block(kPageReadSize);
    while (!decoder.Finished()) {
        const std::size_t received = exchange.ReadSome(block.data(), block.size());
        if (received == 0) {
            throw detail::FetchFailure("The connection closed before the end of the chunked data");
        }
        data.clear();
        decoder.Decode(std::string_view(block.data(), received), data);
        body.Append(data);
    }
}

void ReceiveByLength(detail::HttpExchange& exchange, std::int64_t declared, PageBody& body) {
    if (declared >= 0) {
        body.Expect(declared);
    }
    const std::string_view early = exchange.Pending();
    body.Append(declared >= 0 ? early.substr(0, static_cast<std::size_t>(declared)) : early);
    std::vector<char> block(kPageReadSize);
    while (declared < 0 || static_cast<std::int64_t>(body.Text().size()) < declared) {
        const std::size_t wanted =
            declared < 0 ? block.size()
                         : std::min(block.size(), static_cast<std::size_t>(declared) - body.Text().size());
        const std::size_t received = exchange.ReadSome(block.data(), wanted);
        if (received == 0 && declared < 0) {
            return;
        }
        if (received == 0) {
            throw detail::FetchFailure("The connection closed after " + std::to_string(body.Text().size()) +
                                       " of " + std::to_string(declared) + " bytes");
        }
        body.Append(std::string_view(block.data(), received));
    }
}

}  // namespace

PageClient::PageClient(PageClientLimits limits) : limits_(limits) {}

std::string PageClient::Get(const std::string& address) {
    detail::ExchangeLimits exchangeLimits;
    exchangeLimits.connectTimeout = limits_.connectTimeout;
    exchangeLimits.idleTimeout = limits_.idleTimeout;
    exchangeLimits.deadline = std::chrono::steady_clock::now() + limits_.totalTimeout;
    exchangeLimits.deadlineMessage = "The page did not arrive within " + detail::DescribeDuration(limits_.totalTimeout);
    try {
        detail::HttpExchange exchange(address, exchangeLimits, {"User-Agent: Vorn/1.0"});
        const ReplyHead head = exchange.ReadFinalHead();
        const int status = head.status.code;
        if (status == 101 || status == 204) {
            return {};
        }
        if (status < 200 || status > 299) {
            throw HttpProtocolError(head.status.text);
        }
        PageBody body(limits_.maxBodyBytes);
        if (head.IsChunked()) {
            ReceiveChunked(exchange, body);
        } else {
            ReceiveByLength(exchange, head.ContentLength().value_or(-1), body);
        }
        return DecodePageText(body.Text(), head.Find("Content-Type").value_or(""));
    } catch (const detail::FetchFailure& failure) {
        throw HttpError(failure.what());
    } catch (const HttpReplyError& failure) {
        throw HttpError(failure.what());
    }
}

}  // namespace vorn
