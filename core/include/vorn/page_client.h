#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "vorn/fetch_error.h"

namespace vorn {

struct PageClientLimits {
    std::chrono::milliseconds connectTimeout{10'000};
    std::chrono::milliseconds idleTimeout{30'000};
    std::chrono::milliseconds totalTimeout{60'000};
    std::uint64_t maxBodyBytes = 256ull << 20;
};

// Fetches a page over plain HTTP/1.1 and returns its body decoded into UTF-8 text.
// Redirects are not followed; 1xx interim answers are skipped; 101 and 204 give an empty page.
class PageClient {
public:
    explicit PageClient(PageClientLimits limits = {});
    // Throws HttpStatusError for a status outside 200..299, FetchError for any other failure:
    // bad address, name lookup, connection, time-out, malformed or oversized reply.
    std::string Get(const std::string& address);

private:
    PageClientLimits limits_;
};

}  // namespace vorn
