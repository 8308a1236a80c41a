#include "http_exchange.h"

#include <algorithm>

#include "ascii.h"
#include "host_lookup.h"
#include "http_request.h"

namespace vorn::detail {
namespace {

using Clock = std::chrono::steady_clock;

void CheckScheme(std::string_view link) {
    const std::string_view scheme = LinkScheme(link);
    if (EqualsIgnoringAsciiCase(scheme, "https")) {
        throw FetchFailure("Secure connections (https) are not supported; only http links can be fetched");
    }
    if (!EqualsIgnoringAsciiCase(scheme, "http")) {
        throw FetchFailure("Invalid protocol : \"" + std::string(scheme) + "\"");
    }
}

HttpUrl ParseLink(std::string_view link) {
    try {
        return ParseHttpUrl(link);
    } catch (const InvalidHttpUrl& error) {
        throw FetchFailure(error.what());
    }
}

bool IsInterim(int status) { return status >= 100 && status <= 199 && status != 101; }

}  // namespace

std::string DescribeDuration(std::chrono::milliseconds duration) {
    const auto count = duration.count();
    if (count % 1000 != 0) {
        return std::to_string(count) + " milliseconds";
    }
    return std::to_string(count / 1000) + (count == 1000 ? " second" : " seconds");
}

HttpExchange::HttpExchange(std::string_view link, const ExchangeLimits& limits,
                           const std::vector<std::string>& extraHeaderLines)
    : limits_(limits) {
    CheckScheme(link);
    const HttpUrl url = ParseLink(link);
    const auto address = LookUpIPv4(url.host);
    if (!address) {
        throw FetchFailure("Host name resolution for \"" + url.host + "\" failed.");
    }
    try {
        connection_.emplace(TcpConnection::Open(*address, url.port, BeforeDeadline(limits_.connectTimeout)));
    } catch (const SocketError& error) {
        if (error.kind() == SocketError::Kind::ConnectTimedOut) {
            throw FetchFailure("Connection to " + url.HostAndPort() + " timed out.");
        }
        throw FetchFailure("Connect to " + url.HostAndPort() + " failed.");
    }
    try {
        connection_->SendAll(BuildGetRequest(url, extraHeaderLines), BeforeDeadline(limits_.idleTimeout));
    } catch (const SocketError& error) {
        throw FetchFailure(std::string("Error writing data to socket: ") + error.what());
    }
}

std::chrono::milliseconds HttpExchange::BeforeDeadline(std::chrono::milliseconds wait) const {
    if (!limits_.deadline) {
        return wait;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*limits_.deadline - Clock::now());
    return std::clamp(left, std::chrono::milliseconds{0}, wait);
}

ReplyHead HttpExchange::ReadFinalHead() {
    try {
        for (;;) {
            ReplyHead head = ReadReplyHead(*this, pending_, limits_.headerLimits);
            if (!IsInterim(head.status.code)) {
                return head;
            }
        }
    } catch (const HttpReplyError& error) {
        throw FetchFailure(error.what());
    }
}

std::size_t HttpExchange::ReadSome(char* buffer, std::size_t capacity) {
    std::size_t received = 0;
    const auto wait = BeforeDeadline(limits_.idleTimeout);
    try {
        received = connection_->ReceiveSome(buffer, capacity, wait);
    } catch (const SocketError& error) {
        if (error.kind() != SocketError::Kind::TimedOut) {
            throw FetchFailure("Error reading data from socket");
        }
        if (wait < limits_.idleTimeout) {
            throw FetchFailure(limits_.deadlineMessage);
        }
        throw FetchFailure("No data received from the server for " + DescribeDuration(limits_.idleTimeout));
    }
    if (received > 0 && onBlock) {
        onBlock(received);
    }
    return received;
}

}  // namespace vorn::detail
