#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

// Splits text at CR LF, lone CR and lone LF. A break at the very end adds no empty line;
// an empty text has no lines.
std::vector<std::string_view> SplitLines(std::string_view text);

// The link one page line (UTF-8 text) yields, or nothing when the line names no audio extension.
// `typedAddress` is put in front of a link that does not contain "http".
std::optional<std::string> ExtractLink(std::string_view line, std::string_view typedAddress);

// Runs ExtractLink over every line of `text` in order and hands each link to `found` at once.
void ScanPage(std::string_view text, std::string_view typedAddress,
              const std::function<void(std::string link)>& found);

}  // namespace vorn
