#include "vorn/url_decode.h"

#include <optional>

namespace vorn {
namespace {

std::optional<int> HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return std::nullopt;
}

// A zero byte would cut the message short wherever it is shown as C text, so it reads "\0".
std::string Printable(char c) {
    return c == '\0' ? std::string("\\0") : std::string(1, c);
}

[[noreturn]] void ThrowInvalidEscape(char first, char second) {
    throw ConvertError("\"$" + Printable(first) + Printable(second) + "\" is an invalid integer");
}

// The byte that the two bytes after a "%" spell. A zero byte in second place ends the
// number early, so the first digit alone gives the value.
char DecodeEscape(char first, char second) {
    const auto high = HexDigitValue(first);
    if (!high) ThrowInvalidEscape(first, second);
    if (second == '\0') return static_cast<char>(*high);
    const auto low = HexDigitValue(second);
    if (!low) ThrowInvalidEscape(first, second);
    return static_cast<char>(*high * 16 + *low);
}

}  // namespace

std::string URLDecode(std::string_view EncodedURL) {
    std::string result;
    result.reserve(EncodedURL.size());
    std::size_t p = 0;
    while (p < EncodedURL.size()) {
        const char c = EncodedURL[p];
        if (c == '%' && p + 2 < EncodedURL.size()) {
            result.push_back(DecodeEscape(EncodedURL[p + 1], EncodedURL[p + 2]));
            p += 3;
        } else {
            result.push_back(c);
            ++p;
        }
    }
    return result;
}

}  // namespace vorn
