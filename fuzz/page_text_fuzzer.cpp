#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "vorn/charset.h"

namespace {

// The plainest reading of well-formed UTF-8: each sequence is decoded and its code point must
// need exactly that many bytes, be no surrogate and lie within U+10FFFF.
bool IsWellFormedUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length;
        char32_t codePoint;
        if (lead < 0x80) length = 1, codePoint = lead;
        else if ((lead & 0xE0) == 0xC0) length = 2, codePoint = lead & 0x1F;
        else if ((lead & 0xF0) == 0xE0) length = 3, codePoint = lead & 0x0F;
        else if ((lead & 0xF8) == 0xF0) length = 4, codePoint = lead & 0x07;
        else return false;
        if (text.size() - i < length) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto byte = static_cast<unsigned char>(text[i + k]);
            if ((byte & 0xC0) != 0x80) return false;
            codePoint = codePoint << 6 | (byte & 0x3F);
        }
        const char32_t shortest = length == 1 ? 0 : length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
        if (codePoint < shortest || (codePoint >= 0xD800 && codePoint <= 0xDFFF) || codePoint > 0x10FFFF) {
            return false;
        }
        i += length;
    }
    return true;
}

}  // namespace

// The input's first line is the Content-Type header's value, the rest is the page.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = std::min(input.find('\n'), input.size());
    const std::string_view contentType = input.substr(0, split);
    const std::string_view body = input.substr(std::min(split + 1, input.size()));

    FUZZ_CHECK(IsWellFormedUtf8(vorn::DecodePageText(body, contentType)));
    return 0;
}
