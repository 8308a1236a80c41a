/*
 * Builds the bytes of a GET request head, adding Basic authorization from credentials taken from
 * the link.
 */
#include "http_request.h"

#include <string_view>

namespace vorn::detail {
namespace {

std::string Base64Encode(std::string_view bytes) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string encoded;
    std::size_t i = 0;
    // Each full group of three bytes becomes four characters.
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned group = static_cast<unsigned char>(bytes[i]) << 16 |
                               static_cast<unsigned char>(bytes[i + 1]) << 8 |
                               static_cast<unsigned char>(bytes[i + 2]);
        encoded += kAlphabet[group >> 18];
        encoded += kAlphabet[(group >> 12) & 63];
        encoded += kAlphabet[(group >> 6) & 63];
        encoded += kAlphabet[group & 63];
    }
    // One leftover byte ends in "==", two end in one "="; "Ma" gives "TWE=".
    if (i < bytes.size()) {
        const bool two = i + 1 < bytes.size();
        const unsigned group = static_cast<unsigned char>(bytes[i]) << 16 |
                               (two ? static_cast<unsigned char>(bytes[i + 1]) << 8 : 0);
        encoded += kAlphabet[group >> 18];
        encoded += kAlphabet[(group >> 12) & 63];
        encoded += two ? kAlphabet[(group >> 6) & 63] : '=';
        encoded += '=';
    }
    return encoded;
}

}  // namespace

std::string BuildGetRequest(const HttpUrl& url, const std::vector<std::string>& extraHeaderLines) {
    std::string request = "GET " + url.target + " HTTP/1.1\r\n";
    if (url.credentials) {
        request += "Authorization: Basic " +
                   Base64Encode(url.credentials->user + ":" + url.credentials->password) + "\r\n";
    }
    // Host is written after Authorization and before the extra lines, which are appended as given.
    request += "Host: " + url.HostHeader() + "\r\n";
    request += "Connection: close\r\n";
    for (const auto& line : extraHeaderLines) {
        request += line + "\r\n";
    }
    // The empty line ends the head; no body is sent.
    request += "\r\n";
    return request;
}

}  // namespace vorn::detail
