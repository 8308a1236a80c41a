#include <cstdint>
#include <string_view>

#include "fuzz_check.h"
#include "vorn/target_path.h"
#include "vorn/url_decode.h"

// Whatever the link, a target is either refused or a plain name inside the chosen folder.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view link(reinterpret_cast<const char*>(data), size);
    constexpr std::string_view kFolder = "/music/chosen/";
    try {
        const std::string path = vorn::BuildTargetPath("/music/chosen", link);
        FUZZ_CHECK(path.starts_with(kFolder));
        const std::string_view name = std::string_view(path).substr(kFolder.size());
        FUZZ_CHECK(!name.empty() && name != "." && name != "..");
        for (const char c : name) {
            const auto byte = static_cast<unsigned char>(c);
            FUZZ_CHECK(c != '/' && c != '\\' && byte >= 32 && byte != 127);
        }
    } catch (const vorn::ConvertError&) {
    } catch (const vorn::UnsafeFileNameError& error) {
        FUZZ_CHECK(*error.what() != '\0');
    }
    return 0;
}
