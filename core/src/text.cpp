#include "vorn/text.h"

namespace vorn {
namespace {

// "<count> <unit>" for a whole number of units, else "<bytes> bytes".
std::string InWholeUnits(std::uint64_t bytes, std::uint64_t unitBytes, std::string_view unit) {
    if (bytes % unitBytes != 0) return std::to_string(bytes) + " bytes";
    return std::to_string(bytes / unitBytes) + " " + std::string(unit);
}

}  // namespace

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
    if (from.empty()) return std::string(text);
    std::string result;
    result.reserve(text.size());
    std::size_t start = 0;
    for (std::size_t hit = text.find(from); hit != std::string_view::npos;
         hit = text.find(from, start)) {
        result.append(text, start, hit - start);
        result.append(to);
        start = hit + from.size();
    }
    result.append(text, start);
    return result;
}

std::string DescribeSize(std::uint64_t bytes) { return InWholeUnits(bytes, 1 << 20, "MiB"); }

std::string DescribeSizeInKiB(std::uint64_t bytes) { return InWholeUnits(bytes, 1 << 10, "KiB"); }

std::string DescribeDuration(std::chrono::milliseconds duration) {
    const auto count = duration.count();
    if (count % 1000 != 0) {
        return std::to_string(count) + " milliseconds";
    }
    return std::to_string(count / 1000) + (count == 1000 ? " second" : " seconds");
}

}  // namespace vorn
