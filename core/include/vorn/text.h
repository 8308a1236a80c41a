#pragma once

#include <string>
#include <string_view>

namespace vorn {

// Replaces every occurrence of `from`, left to right without overlap; inserted text is not rescanned.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);

}  // namespace vorn
