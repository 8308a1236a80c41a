/*
 * Reads this process's memory figures on Linux. It takes resident and peak sizes from
 * /proc/self/status, converting the kB values to bytes. The peak can be reset through clear_refs,
 * malloc_trim returns freed heap, and getrusage gives the lifetime peak.
 */
#include "process_memory.h"

#include <malloc.h>
#include <sys/resource.h>

#include <fstream>
#include <string>

namespace vorn::bench {
namespace {

std::uint64_t StatusField(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // A line "VmRSS:     12345 kB" gives 12345 × 1024 bytes; stoull skips the spaces and stops
        // at " kB".
        if (line.starts_with(field + ":")) return std::stoull(line.substr(field.size() + 1)) * 1024;  // kB
    }
    return 0;
}

}  // namespace

std::uint64_t ResidentBytes() { return StatusField("VmRSS"); }

std::uint64_t PeakResidentBytes() { return StatusField("VmHWM"); }

void ReturnFreedMemory() { malloc_trim(0); }

bool ResetPeakResident() {
    std::ofstream clearRefs("/proc/self/clear_refs");
    // Writing 5 to clear_refs makes the kernel reset the peak resident size to the current one.
    clearRefs << "5";
    clearRefs.flush();
    return clearRefs.good();
}

std::uint64_t LifetimePeakBytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<std::uint64_t>(usage.ru_maxrss) * 1024;
}

}  // namespace vorn::bench
