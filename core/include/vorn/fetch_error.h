#pragma once

#include <chrono>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vorn {

// A fetch or transfer that failed. The message is the text a person is shown.
class FetchError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The page's final status was outside 200..299 (other than 101). The message is the status
// line exactly as the server sent it.
class HttpStatusError : public FetchError {
public:
    using FetchError::FetchError;
};

enum class TimeoutKind {
    Connect,  // the connection was not established in time
    Idle,     // no data arrived on an open connection for the idle limit
    Whole,    // the whole page did not arrive within its limit
};

// The server took longer than allowed.
class TimeoutError : public FetchError {
public:
    // `peer` is "host:port", named by a connect time-out; `limit` is the limit that ran out.
    TimeoutError(TimeoutKind kind, std::chrono::milliseconds limit, std::string_view peer = {});

    TimeoutKind Kind() const { return kind_; }

private:
    TimeoutKind kind_;
};

}  // namespace vorn
