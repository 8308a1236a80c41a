/*
 * Generates pages by repeating one line template. The versions bounded by `bytes` add whole lines
 * while the next one still fits, so a page can fall short of `bytes` by up to a line.
 */
#include "limit_pages.h"

#include <cstdio>

namespace vorn::bench {

std::string ManyShortLinksPage(std::size_t count) {
    std::string page;
    page.reserve(count * 30);
    char line[64];
    for (std::size_t i = 0; i < count; ++i) {
        // Each line is 29 bytes: 9 for the opening, "track-", seven digits, ".mp3", the closing
        // quote and bracket, and "\n". The reserve of 30 bytes a line covers it.
        std::snprintf(line, sizeof line, "<a href=\"track-%07zu.mp3\">\n", i);
        page += line;
    }
    return page;
}

std::string BareNamesPage(std::size_t bytes) {
    constexpr std::string_view kLine = "x.mp3\n";
    std::string page;
    page.reserve(bytes);
    while (page.size() + kLine.size() <= bytes) page += kLine;
    return page;
}

std::string LongNamesPage(std::size_t count, std::size_t nameLength) {
    // nameLength - 4 letters plus ".mp3" make a name of exactly nameLength characters; nameLength
    // must be at least 4.
    const std::string line = "<a href=\"" + std::string(nameLength - 4, 'n') + ".mp3\">\n";
    std::string page;
    page.reserve(count * line.size());
    for (std::size_t i = 0; i < count; ++i) page += line;
    return page;
}

std::string EuroNamesPage(std::size_t bytes, std::size_t nameLength) {
    const std::string line = "<a href=\"" + std::string(nameLength - 4, '\x80') + ".mp3\">\n";
    std::string page;
    page.reserve(bytes);
    while (page.size() + line.size() <= bytes) page += line;
    return page;
}

std::string OneLongLinePage(std::size_t bytes) {
    constexpr std::string_view kStart = "<a href=\"";
    constexpr std::string_view kEnd = ".mp3\">\n";
    std::string page;
    page.reserve(bytes);
    page += kStart;
    // bytes must be at least 16, the start and end together, or this subtraction wraps.
    page.append(bytes - kStart.size() - kEnd.size(), 'a');
    page += kEnd;
    return page;
}

}  // namespace vorn::bench
