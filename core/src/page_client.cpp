#include "vorn/page_client.h"

#include <utility>
#include <vector>

#include "body_reader.h"
#include "http_exchange.h"
#include "vorn/charset.h"
#include "vorn/text.h"

namespace vorn {
namespace {

// Pages can run to tens of megabytes; reading them in large steps keeps the system calls few.
constexpr std::size_t kPageReadSize = 256 * 1024;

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
    std::string Take() { return std::move(text_); }

private:
    [[noreturn]] void TooLarge() const { throw FetchError("The page is larger than " + DescribeSize(maxBytes_)); }

    std::uint64_t maxBytes_;
    std::string text_;
};

std::string ReceiveBody(detail::HttpExchange& exchange, const BodyFraming& framing, std::uint64_t maxBytes) {
    PageBody body(maxBytes);
    if (framing.kind == BodyFraming::Kind::ByLength) {
        body.Expect(framing.length);
    }
    detail::BodyReader reader(exchange, framing);
    body.Append(reader.FromHead(exchange.Pending()));
    std::vector<char> block(kPageReadSize);
    reader.ReadRest(block, [&body](std::string_view bytes) { body.Append(bytes); });
    return body.Take();
}

}  // namespace

PageClient::PageClient(PageClientLimits limits) : limits_(limits) {}

std::string PageClient::Get(const std::string& address) {
    const detail::ExchangeLimits exchangeLimits(limits_.connectTimeout, limits_.idleTimeout, limits_.totalTimeout);
    detail::HttpExchange exchange(address, exchangeLimits, {"User-Agent: Vorn/1.0"});
    const ReplyHead head = exchange.ReadFinalHead();
    const int status = head.status.code;
    if (status == 101 || status == 204) {
        return {};
    }
    if (status < 200 || status > 299) {
        throw HttpStatusError(head.status.text);
    }
    const std::string body = ReceiveBody(exchange, DecideFraming(head), limits_.maxBodyBytes);
    return DecodePageText(body, head.Find("Content-Type").value_or(""));
}

}  // namespace vorn
