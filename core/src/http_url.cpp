/*
 * Splits an http link into credentials, host, port and request target, and prepares the target for
 * a request line. ParseHttpUrl removes the fragment, splits off the authority, takes credentials
 * before the last "@", takes a port after the last ":", and percent-encodes the target. Bad hosts
 * and ports throw FetchError. LinkScheme only reads a scheme, for callers that check it before
 * parsing.
 */
#include "vorn/http_url.h"

#include <algorithm>

#include "ascii.h"

namespace vorn {
namespace {

bool IsSchemeCharacter(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || c == '+' ||
           c == '-' || c == '.';
}

// Covers the space and control bytes, DEL and every byte above 127.
bool NeedsEncoding(unsigned char c) { return c <= 0x20 || c >= 0x7F; }

// Escapes that do not spell a byte stay as written.
std::string PercentDecode(std::string_view text) {
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Example: "%41" gives "A", while "%zz", or "%4" at the end of the text, is copied as
        // written.
        const int high = i + 2 < text.size() ? detail::HexDigitValue(text[i + 1]) : -1;
        const int low = i + 2 < text.size() ? detail::HexDigitValue(text[i + 2]) : -1;
        if (text[i] == '%' && high >= 0 && low >= 0) {
            decoded += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

HttpCredentials ParseCredentials(std::string_view userInfo) {
    const auto colon = userInfo.find(':');
    if (colon == std::string_view::npos) {
        // A user without ":" gets an empty password.
        return {PercentDecode(userInfo), {}};
    }
    return {PercentDecode(userInfo.substr(0, colon)), PercentDecode(userInfo.substr(colon + 1))};
}

std::uint16_t ParsePort(std::string_view text) {
    // At most five digits keeps stoi in range; "0" and "70000" pass this check and are refused by
    // the range check below.
    if (text.empty() || text.size() > 5 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        throw FetchError("Invalid port in link: \"" + std::string(text) + "\"");
    }
    const int port = std::stoi(std::string(text));
    if (port < 1 || port > 65535) {
        throw FetchError("Invalid port in link: \"" + std::string(text) + "\"");
    }
    return static_cast<std::uint16_t>(port);
}

void CheckHost(std::string_view host) {
    // An empty host, or one holding blanks, control bytes or bytes above 127, is refused.
    const bool unusable = std::any_of(host.begin(), host.end(), [](char c) {
        return NeedsEncoding(static_cast<unsigned char>(c));
    });
    if (host.empty() || unusable) {
        throw FetchError("Invalid host name in link: \"" + std::string(host) + "\"");
    }
}

// Percent-encodes the bytes that may not appear in a request line: blanks, control characters,
// DEL and bytes above 127.
std::string EncodeRequestTarget(std::string_view pathAndQuery) {
    std::string encoded;
    encoded.reserve(pathAndQuery.size());
    for (const char c : pathAndQuery) {
        const auto byte = static_cast<unsigned char>(c);
        if (NeedsEncoding(byte)) {
            encoded += '%';
            encoded += detail::kHexDigits[byte >> 4];
            encoded += detail::kHexDigits[byte & 0x0F];
        } else {
            encoded += c;
        }
    }
    return encoded;
}

}  // namespace

std::string HttpUrl::HostHeader() const {
    // The port appears in Host only when the link wrote it; HostAndPort always includes it.
    return portGiven ? host + ":" + std::to_string(port) : host;
}

std::string HttpUrl::HostAndPort() const { return host + ":" + std::to_string(port); }

std::string_view LinkScheme(std::string_view link) {
    const auto colon = link.find(':');
    if (colon == std::string_view::npos) {
        return {};
    }
    const std::string_view scheme = link.substr(0, colon);
    // "mailto:x" gives "mailto"; any character outside the scheme set before the first ":" gives
    // an empty scheme.
    return std::all_of(scheme.begin(), scheme.end(), IsSchemeCharacter) ? scheme : std::string_view{};
}

HttpUrl ParseHttpUrl(std::string_view link) {
    const auto schemeEnd = link.find("://");
    if (schemeEnd == std::string_view::npos) {
        throw FetchError("Invalid link: \"" + std::string(link) + "\"");
    }
    std::string_view rest = link.substr(schemeEnd + 3);
    // The fragment is never sent to the server.
    rest = rest.substr(0, rest.find('#'));

    const auto authorityEnd = rest.find_first_of("/?");
    std::string_view authority = rest.substr(0, authorityEnd);
    const std::string_view pathAndQuery =
        authorityEnd == std::string_view::npos ? std::string_view{} : rest.substr(authorityEnd);

    HttpUrl url;
    // The last "@" splits, so "u:p@ss@h" gives user info "u:p@ss" and host "h".
    const auto at = authority.rfind('@');
    if (at != std::string_view::npos) {
        url.credentials = ParseCredentials(authority.substr(0, at));
        authority.remove_prefix(at + 1);
    }

    const auto colon = authority.rfind(':');
    url.host = std::string(authority.substr(0, colon));
    CheckHost(url.host);
    // "h:" with nothing after the colon keeps the port as HttpUrl sets it and marks it not given.
    if (colon != std::string_view::npos && colon + 1 < authority.size()) {
        url.port = ParsePort(authority.substr(colon + 1));
        url.portGiven = true;
    }

    std::string target;
    if (pathAndQuery.empty() || pathAndQuery.front() == '?') {
        target = "/";
    }
    target += pathAndQuery;
    url.target = EncodeRequestTarget(target);
    return url;
}

}  // namespace vorn
