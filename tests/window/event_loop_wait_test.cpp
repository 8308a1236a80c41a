#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <atomic>
#include <chrono>
#include <thread>

#include "event_loop_wait.h"
#include "vorn/unique_fd.h"

namespace {

using namespace std::chrono_literals;
using vorn::SocketWait;
using vorn::UniqueFd;

// A connected pair of local sockets: what one end sends, the other receives.
struct SocketPair {
    SocketPair() {
        int fds[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) == 0) {
            ours.Reset(fds[0]);
            theirs.Reset(fds[1]);
        }
    }
    bool Readable() const {
        pollfd entry{ours.Get(), POLLIN, 0};
        return ::poll(&entry, 1, 0) == 1;
    }
    UniqueFd ours, theirs;
};

// Runs `action` on a thread of its own after `delay`.
class Later {
public:
    template <typename Action>
    Later(std::chrono::milliseconds delay, Action action)
        : thread_([delay, action] {
              std::this_thread::sleep_for(delay);
              action();
          }) {}
    ~Later() { thread_.join(); }

private:
    std::thread thread_;
};

// Ends a wait that nothing else ends, so that a fault fails the test instead of hanging it.
class Rescue {
public:
    explicit Rescue(int fd) : thread_([this, fd] {
        for (int i = 0; i < 600 && !done_; ++i) std::this_thread::sleep_for(50ms);
        if (!done_) {
            rescued = true;
            [[maybe_unused]] const auto sent = ::send(fd, "r", 1, MSG_NOSIGNAL);
        }
    }) {}
    ~Rescue() {
        done_ = true;
        thread_.join();
    }
    std::atomic<bool> rescued{false};

private:
    std::atomic<bool> done_{false};
    std::thread thread_;
};

TEST(EventLoopWait, ReturnsWhenTheSocketBecomesReady) {
    SocketPair sockets;
    Rescue rescue(sockets.theirs.Get());
    {
        Later data(100ms, [&] { [[maybe_unused]] const auto sent = ::send(sockets.theirs.Get(), "x", 1, 0); });
        waitInEventLoop({sockets.ours.Get(), SocketWait::Direction::Read, 3600s});
    }
    EXPECT_FALSE(rescue.rescued) << "the wait went on after the data had arrived";
    EXPECT_TRUE(sockets.Readable());

    // A socket that can take data at once is not waited for.
    waitInEventLoop({sockets.ours.Get(), SocketWait::Direction::Write, 3600s});
    EXPECT_FALSE(rescue.rescued);
}

// The event that arrives during the wait is what makes the socket ready: the wait ends only if
// the event was handled while it went on.
TEST(EventLoopWait, HandlesAnEventThatArrivesWhileTheSocketIsSilent) {
    SocketPair sockets;
    Rescue rescue(sockets.theirs.Get());
    QObject receiver;
    bool handled = false;
    {
        Later event(100ms, [&] {
            QMetaObject::invokeMethod(
                &receiver,
                [&] {
                    handled = true;
                    [[maybe_unused]] const auto sent = ::send(sockets.theirs.Get(), "x", 1, 0);
                },
                Qt::QueuedConnection);
        });
        waitInEventLoop({sockets.ours.Get(), SocketWait::Direction::Read, 3600s});
    }
    EXPECT_TRUE(handled);
    EXPECT_FALSE(rescue.rescued) << "the event waited for the socket";
}

TEST(EventLoopWait, EndsWhenTheLongestWaitHasPassed) {
    SocketPair sockets;
    Rescue rescue(sockets.theirs.Get());
    waitInEventLoop({sockets.ours.Get(), SocketWait::Direction::Read, 50ms});
    EXPECT_FALSE(rescue.rescued);
    EXPECT_FALSE(sockets.Readable());
}

}  // namespace
