#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace vorn {

// Replaces every occurrence of `from`, left to right without overlap; inserted text is not rescanned.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);

// "256 MiB" for a whole number of mebibytes, else "1000 bytes".
std::string DescribeSize(std::uint64_t bytes);

// "100 KiB" (also "1024 KiB") for a whole number of kibibytes, else "1000 bytes".
std::string DescribeSizeInKiB(std::uint64_t bytes);

// "30 seconds", "1 second", "250 milliseconds".
std::string DescribeDuration(std::chrono::milliseconds duration);

}  // namespace vorn
