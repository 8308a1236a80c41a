#include "vorn/link_scan.h"

#include <cstring>

#include "vorn/audio_extensions.h"

namespace vorn {
namespace {

constexpr std::string_view kHrefMarker = "href=\"";
// Without the marker, a link is read from the line's sixth byte on.
constexpr std::size_t kLinkStartWithoutMarker = 5;

// Calls `lineFound` with every line of `text`; a line ends at CR LF, a lone CR or a lone LF.
template <typename LineHandler>
void ForEachLine(std::string_view text, LineHandler&& lineFound) {
    std::size_t lineStart = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c != '\n' && c != '\r') {
            ++i;
            continue;
        }
        lineFound(text.substr(lineStart, i - lineStart));
        i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
        lineStart = i;
    }
    if (lineStart < text.size()) lineFound(text.substr(lineStart));
}

// Every table entry begins with ".", so only the places where a "." stands need a look.
bool ContainsAudioExtension(std::string_view line) {
    const char* const end = line.data() + line.size();
    for (const char* dot = line.data(); dot < end; ++dot) {
        dot = static_cast<const char*>(std::memchr(dot, '.', static_cast<std::size_t>(end - dot)));
        if (dot == nullptr) return false;
        const std::string_view rest(dot, static_cast<std::size_t>(end - dot));
        for (std::string_view extension : AudioExtensions) {
            if (rest.starts_with(extension)) return true;
        }
    }
    return false;
}

std::string_view LinkTextOf(std::string_view line) {
    const std::size_t marker = line.find(kHrefMarker);
    const std::size_t start =
        marker == std::string_view::npos ? kLinkStartWithoutMarker : marker + kHrefMarker.size();
    if (start >= line.size()) return {};
    const std::string_view rest = line.substr(start);
    const std::size_t quote = rest.find('"');
    if (quote == std::string_view::npos) return {};
    return rest.substr(0, quote);
}

}  // namespace

std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    ForEachLine(text, [&lines](std::string_view line) { lines.push_back(line); });
    return lines;
}

std::optional<std::string> ExtractLink(std::string_view line, std::string_view typedAddress) {
    if (!ContainsAudioExtension(line)) return std::nullopt;
    const std::string_view link = LinkTextOf(line);
    if (link.find("http") != std::string_view::npos) return std::string(link);
    std::string absolute;
    absolute.reserve(typedAddress.size() + link.size());
    absolute.append(typedAddress).append(link);
    return absolute;
}

void ScanPage(std::string_view text, std::string_view typedAddress,
              const std::function<void(std::string link)>& found) {
    ForEachLine(text, [&](std::string_view line) {
        if (auto link = ExtractLink(line, typedAddress)) found(std::move(*link));
    });
}

}  // namespace vorn
