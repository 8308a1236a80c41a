#include "vorn/url_decode.h"

#include "ascii.h"

namespace vorn {
namespace {

using detail::HexDigitValue;

[[noreturn]] void ThrowInvalidEscape(char first, char second) {
    const char digits[] = {first, second};
    throw ConvertError("\"$" + detail::ShownInMessage(std::string_view(digits, 2)) + "\" is an invalid integer");
}

// The byte that the two bytes after a "%" spell. A zero byte in second place ends the
// number early, so the first digit alone gives the value.
char DecodeEscape(char first, char second) {
    const int high = HexDigitValue(first);
    if (high < 0) ThrowInvalidEscape(first, second);
    if (second == '\0') return static_cast<char>(high);
    const int low = HexDigitValue(second);
    if (low < 0) ThrowInvalidEscape(first, second);
    return static_cast<char>(high * 16 + low);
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
