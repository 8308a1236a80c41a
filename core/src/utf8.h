#pragma once

#include <string>
#include <string_view>

namespace vorn {

// True when `text` is well-formed UTF-8: no overlong forms, surrogates or code points
// beyond U+10FFFF.
bool IsValidUtf8(std::string_view text);

// Reads every byte as the code point of the same value and writes it as UTF-8.
std::string Latin1ToUtf8(std::string_view bytes);

}  // namespace vorn
