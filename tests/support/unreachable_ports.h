#pragma once

#include <cstdint>
#include <vector>

namespace vorn::test {

// A port on 127.0.0.1 where nothing listens, so that connecting is refused.
std::uint16_t ClosedLocalPort();

// A listener on 127.0.0.1 whose queue is full and never accepted from: a new connection
// attempt gets no answer at all, as with a host that does not reply.
class UnansweredListener {
public:
    UnansweredListener();
    UnansweredListener(const UnansweredListener&) = delete;
    UnansweredListener& operator=(const UnansweredListener&) = delete;
    ~UnansweredListener();

    std::uint16_t port() const { return port_; }

private:
    int listenFd_ = -1;
    std::uint16_t port_ = 0;
    std::vector<int> fillers_;
};

}  // namespace vorn::test
