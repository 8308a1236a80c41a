#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tcp_connection.h"
#include "vorn/http_reply_parser.h"
#include "vorn/http_url.h"

namespace vorn::detail {

// What one exchange allows; each client builds it from the times of its own limits.
struct ExchangeLimits {
    ExchangeLimits(std::chrono::milliseconds connect, std::chrono::milliseconds idle,
                   std::optional<std::chrono::milliseconds> whole = std::nullopt)
        : connectTimeout(connect), idleTimeout(idle), wholeTimeout(whole) {}

    std::chrono::milliseconds connectTimeout;
    std::chrono::milliseconds idleTimeout;
    // When set, the whole exchange, from its start, must be over within this time.
    std::optional<std::chrono::milliseconds> wholeTimeout;
    HeaderLimits headerLimits;
};

// One GET over a connection of its own, closed when the exchange goes. Every failure is
// thrown as FetchError.
class HttpExchange : public ByteSource {
public:
    // Checks the scheme, reads the link, looks the host up, connects and sends the request.
    // `onWait`, when set, does the connection's waiting.
    HttpExchange(std::string_view link, const ExchangeLimits& limits,
                 const std::vector<std::string>& extraHeaderLines, WaitingHandler onWait = {});

    // Called with the size of every block received from the connection.
    std::function<void(std::size_t)> OnBlock;

    // Reads reply heads until one is final: interim answers (1xx other than 101) are passed over.
    ReplyHead ReadFinalHead();
    // The bytes received after the final head and not used yet.
    const std::string& Pending() const { return pending_; }
    // Reads from the connection itself, never from Pending().
    std::size_t ReadSome(char* buffer, std::size_t capacity) override;

private:
    // `wait`, shortened to the time left before the whole exchange must be over.
    std::chrono::milliseconds BeforeDeadline(std::chrono::milliseconds wait) const;

    ExchangeLimits limits_;
    std::optional<std::chrono::steady_clock::time_point> deadline_;
    std::optional<TcpConnection> connection_;
    std::string pending_;
};

}  // namespace vorn::detail
