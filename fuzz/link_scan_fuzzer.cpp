#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "vorn/link_scan.h"

namespace {

// The plainest reading of the line rule: a line ends at CR LF, a lone CR or a lone LF.
std::vector<std::string_view> PlainLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        lines.push_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

}  // namespace

// The input's first line is the typed address, the rest is the page.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = std::min(input.find('\n'), input.size());
    const std::string_view typed = input.substr(0, split);
    const std::string_view page = input.substr(std::min(split + 1, input.size()));

    const std::vector<std::string_view> lines = vorn::SplitLines(page);
    FUZZ_CHECK(lines == PlainLines(page));

    std::vector<std::string> expected;
    for (std::string_view line : lines) {
        if (auto link = vorn::ExtractLink(line, typed)) {
            FUZZ_CHECK(link->size() <= typed.size() + line.size());
            expected.push_back(std::move(*link));
        }
    }
    std::vector<std::string> found;
    vorn::ScanPage(page, typed, [&found](std::string link) { found.push_back(std::move(link)); });
    FUZZ_CHECK(found == expected);
    return 0;
}
