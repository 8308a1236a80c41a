#include "vorn/link_scan.h"

#include <algorithm>
#include <cstring>

#include "vorn/audio_extensions.h"

namespace vorn {
namespace {

constexpr std::string_view kHrefMarker = "href=\"";
// Without the marker, a link is read from the line's sixth character on.
constexpr std::size_t kCharactersBeforeLinkWithoutMarker = 5;

// Hands out the line breaks of a text in order. Each kind of break is searched for once per
// occurrence, so a text that uses only one kind is not searched again for the other at every line.
class LineBreakFinder {
public:
    LineBreakFinder(const char* begin, const char* end)
        : end_(end), nextLineFeed_(Find(begin, '\n')), nextReturn_(Find(begin, '\r')) {}

    // The first CR or LF at or after `from`, or the end of the text.
    const char* Next(const char* from) {
        if (nextLineFeed_ < from) nextLineFeed_ = Find(from, '\n');
        if (nextReturn_ < from) nextReturn_ = Find(from, '\r');
        return std::min(nextLineFeed_, nextReturn_);
    }

private:
    const char* Find(const char* from, char c) const {
        const void* found = std::memchr(from, c, static_cast<std::size_t>(end_ - from));
        return found != nullptr ? static_cast<const char*>(found) : end_;
    }

    const char* end_;
    const char* nextLineFeed_;
    const char* nextReturn_;
};

// Calls `lineFound` with every line of `text`; a line ends at CR LF, a lone CR or a lone LF.
template <typename LineHandler>
void ForEachLine(std::string_view text, LineHandler&& lineFound) {
    if (text.empty()) return;
    const char* lineStart = text.data();
    const char* const end = lineStart + text.size();
    LineBreakFinder breaks(lineStart, end);
    while (lineStart < end) {
        const char* const lineEnd = breaks.Next(lineStart);
        lineFound(std::string_view(lineStart, static_cast<std::size_t>(lineEnd - lineStart)));
        if (lineEnd == end) break;
        const bool crLf = *lineEnd == '\r' && lineEnd + 1 < end && lineEnd[1] == '\n';
        lineStart = lineEnd + (crLf ? 2 : 1);
    }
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

// The offset at which the UTF-8 line's character number `count` (from 0) begins, or the line's
// size when it has fewer. Every byte but a continuation byte (10xxxxxx) begins a character.
std::size_t OffsetAfterCharacters(std::string_view line, std::size_t count) {
    for (std::size_t offset = 0; offset < line.size(); ++offset) {
        const bool startsACharacter = (static_cast<unsigned char>(line[offset]) & 0xC0) != 0x80;
        if (startsACharacter && count-- == 0) return offset;
    }
    return line.size();
}

std::string_view LinkTextOf(std::string_view line) {
    const std::size_t marker = line.find(kHrefMarker);
    const std::size_t start = marker == std::string_view::npos
                                  ? OffsetAfterCharacters(line, kCharactersBeforeLinkWithoutMarker)
                                  : marker + kHrefMarker.size();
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
