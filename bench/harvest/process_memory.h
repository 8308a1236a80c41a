#pragma once

#include <cstdint>

namespace vorn::bench {

// Resident memory of this process, from /proc/self/status; 0 where it cannot be read.
std::uint64_t ResidentBytes();      // VmRSS
std::uint64_t PeakResidentBytes();  // VmHWM

// Hands memory freed by earlier work back to the system, so that it does not hide the next peak.
void ReturnFreedMemory();

// Lowers the peak back to the present resident size, so that the next peak belongs to what
// runs after this call. False where the kernel does not allow it.
bool ResetPeakResident();

// The peak over the whole life of the process (getrusage ru_maxrss); it is never lowered.
std::uint64_t LifetimePeakBytes();

}  // namespace vorn::bench
