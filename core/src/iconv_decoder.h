#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vorn::detail {

// Converts `bytes` from the character set `charset` (a name iconv knows) into UTF-8.
// A sequence that is not valid in that character set becomes U+FFFD and the conversion goes
// on with the next byte. Returns nothing when iconv does not know the character set.
std::optional<std::string> ConvertToUtf8(std::string_view bytes, const std::string& charset);

}  // namespace vorn::detail
