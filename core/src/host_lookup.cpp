/*
 * Resolves a host to one IPv4 address: a dotted address is parsed directly, names under ".invalid"
 * are refused at once, and any other name goes through getaddrinfo limited to IPv4 stream results.
 */
#include "host_lookup.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <memory>

#include "ascii.h"

namespace vorn::detail {
namespace {

bool IsReservedInvalidName(std::string_view name) {
    std::string host = AsciiLowered(name);
    while (!host.empty() && host.back() == '.') host.pop_back();
    constexpr std::string_view kSuffix = ".invalid";
    // Trailing dots are stripped first, so "Foo.INVALID." and "invalid" are refused, while
    // ".invalid" alone, with nothing before the suffix, goes to the lookup.
    return host == "invalid" || (host.size() > kSuffix.size() && host.ends_with(kSuffix));
}

}  // namespace

std::optional<in_addr> LookUpIPv4(const std::string& host) {
    in_addr address{};
    if (::inet_pton(AF_INET, host.c_str(), &address) == 1) {
        return address;
    }
    if (IsReservedInvalidName(host)) {
        return std::nullopt;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) {
        return std::nullopt;
    }
    const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> owner(found, &::freeaddrinfo);
    // Only the first result is used; the address is copied into the return value before `owner`
    // frees the list.
    return reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
}

}  // namespace vorn::detail
