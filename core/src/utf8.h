#pragma once

#include <string>
#include <string_view>

namespace vorn::detail {

// U+FFFD, which stands for what could not be decoded.
inline constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// True when `text` is well-formed UTF-8: no overlong forms, surrogates or code points
// beyond U+10FFFF.
bool IsValidUtf8(std::string_view text);

// `text` with every ill-formed sequence replaced by U+FFFD: one for each maximal subpart,
// that is for the longest run of bytes that could still begin a well-formed sequence, or for
// a single byte that cannot. Well-formed text comes back unchanged.
std::string ToValidUtf8(std::string text);

// Reads every byte as the code point of the same value and writes it as UTF-8.
std::string Latin1ToUtf8(std::string_view bytes);

}  // namespace vorn::detail
