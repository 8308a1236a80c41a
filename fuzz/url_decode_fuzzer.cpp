#include <cstdint>
#include <string_view>

#include "fuzz_check.h"
#include "vorn/url_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    try {
        const std::string decoded = vorn::URLDecode(input);
        FUZZ_CHECK(decoded.size() <= input.size());
        if (input.find('%') == std::string_view::npos) FUZZ_CHECK(decoded == input);
    } catch (const vorn::ConvertError& error) {
        FUZZ_CHECK(std::string_view(error.what()).ends_with("\" is an invalid integer"));
    }
    return 0;
}
