#pragma once

#include <array>
#include <string_view>

namespace vorn {

// The endings that make a page line worth a link, in the order a line is tested.
inline constexpr std::array<std::string_view, 11> AudioExtensions = {
    ".mp3", ".wav", ".wma", ".aac", ".ogg", ".flac", ".m4a", ".opus", ".aiff", ".ape", ".m4b",
};

}  // namespace vorn
