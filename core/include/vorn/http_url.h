#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "vorn/fetch_error.h"

namespace vorn {

struct HttpCredentials {
    std::string user;
    std::string password;
};

// The parts of an http link that a request needs.
struct HttpUrl {
    std::string host;             // as written in the link
    std::uint16_t port = 80;
    bool portGiven = false;       // the link names a port
    std::string target;           // path and query, ready for the request line
    std::optional<HttpCredentials> credentials;

    // The value of the Host header: the host, and ":port" only when the link names one.
    std::string HostHeader() const;
    // "host:port", as failure messages name the peer.
    std::string HostAndPort() const;
};

// The text before the link's first colon when every character before it is a letter, a digit,
// "+", "-" or "."; empty otherwise. Its case is kept.
std::string_view LinkScheme(std::string_view link);

// Splits "scheme://[user[:password]@]host[:port][/path][?query][#fragment]". The scheme itself
// is not judged here. The fragment is dropped; blanks, control characters and bytes above 127
// in the path and query are percent-encoded and nothing else is changed. User and password
// are percent-decoded. Throws FetchError for an empty host, a host holding a blank, a
// control character or a byte above 127, and a port that is not a number from 1 to 65535.
HttpUrl ParseHttpUrl(std::string_view link);

}  // namespace vorn
