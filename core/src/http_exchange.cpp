/*
 * Drives one HTTP GET: the constructor checks the scheme, parses the link, resolves the host,
 * connects and sends the request, so a constructed exchange has already sent it. Reads then go
 * through ReadSome, which ReadFinalHead and callers use as a ByteSource. An optional
 * whole-exchange deadline, set once at construction, shortens every connect, send and receive wait
 * that follows.
 */
#include "http_exchange.h"

#include <algorithm>

#include "ascii.h"
#include "host_lookup.h"
#include "http_request.h"
#include "vorn/text.h"

namespace vorn::detail {
namespace {

using Clock = std::chrono::steady_clock;

void CheckScheme(std::string_view link) {
    const std::string_view scheme = LinkScheme(link);
    if (EqualsIgnoringAsciiCase(scheme, "https")) {
        throw FetchError("Secure connections (https) are not supported; only http links can be fetched");
    }
    if (!EqualsIgnoringAsciiCase(scheme, "http")) {
        throw FetchError("Invalid protocol : \"" + std::string(scheme) + "\"");
    }
}

}  // namespace

HttpExchange::HttpExchange(std::string_view link, const ExchangeLimits& limits,
                           const std::vector<std::string>& extraHeaderLines, WaitingHandler onWait)
    : limits_(limits) {
    // The deadline is fixed before the lookup and connect, so their time counts against the whole
    // limit too.
    if (limits_.wholeTimeout) {
        deadline_ = Clock::now() + *limits_.wholeTimeout;
    }
    CheckScheme(link);
    const HttpUrl url = ParseHttpUrl(link);
    const auto address = LookUpIPv4(url.host);
    if (!address) {
        throw FetchError("Host name resolution for \"" + url.host + "\" failed.");
    }
    connection_.emplace(TcpConnection::Open(*address, url.port, url.HostAndPort(),
                                            BeforeDeadline(limits_.connectTimeout), std::move(onWait)));
    connection_->SendAll(BuildGetRequest(url, extraHeaderLines), BeforeDeadline(limits_.idleTimeout));
}

std::chrono::milliseconds HttpExchange::BeforeDeadline(std::chrono::milliseconds wait) const {
    if (!deadline_) {
        return wait;
    }
    // Example: idle 30 s with 3 s left gives 3 s; once the deadline has passed the clamp gives 0
    // rather than a negative wait.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline_ - Clock::now());
    return std::clamp(left, std::chrono::milliseconds{0}, wait);
}

ReplyHead HttpExchange::ReadFinalHead() { return ReadFinalReplyHead(*this, pending_, limits_.headerLimits); }

std::size_t HttpExchange::ReadSome(char* buffer, std::size_t capacity) {
    const auto wait = BeforeDeadline(limits_.idleTimeout);
    const auto received = connection_->ReceiveSome(buffer, capacity, wait);
    // A wait shorter than the idle limit means the deadline cut it, so a timeout then is reported
    // against the whole limit.
    if (!received && wait < limits_.idleTimeout) {
        throw FetchError("The page did not arrive within " + DescribeDuration(*limits_.wholeTimeout));
    }
    if (!received) {
        throw FetchError("No data received from the server for " + DescribeDuration(limits_.idleTimeout));
    }
    // A read of zero bytes, the end of the stream, does not raise OnBlock.
    if (*received > 0 && OnBlock) {
        OnBlock(*received);
    }
    return *received;
}

}  // namespace vorn::detail
