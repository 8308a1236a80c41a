#pragma once

#include <stdexcept>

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

}  // namespace vorn
