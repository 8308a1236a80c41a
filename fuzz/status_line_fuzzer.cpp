#include <cstdint>
#include <cstring>
#include <string_view>

#include "fuzz_check.h"
#include "vorn/http_reply_parser.h"

// A message quotes no more of what the server sent than a person can read.
constexpr std::size_t kMaxMessageBytes = 160;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    try {
        const vorn::StatusLine status = vorn::ParseStatusLine(line);
        FUZZ_CHECK(status.text == line);
        FUZZ_CHECK(status.code >= 0 && status.code <= 999'999'999);
    } catch (const vorn::FetchError& error) {
        FUZZ_CHECK(std::strlen(error.what()) <= kMaxMessageBytes);
    }
    return 0;
}
