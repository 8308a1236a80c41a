/*
 * Times benchmark work on the steady clock: Report runs an untimed prepare step and then the timed
 * work kRuns times, prints the median and each run in milliseconds, and returns the median in
 * seconds.
 */
#include "bench_timing.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace vorn::bench {
namespace {

constexpr int kRuns = 3;

}  // namespace

double SecondsOf(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    // The middle value after sorting; with an even count it is the upper of the two middle values,
    // so {1, 2, 3, 4} gives 3.
    return values[values.size() / 2];
}

double Report(const char* what, const std::function<void()>& prepare, const std::function<void()>& work) {
    std::vector<double> seconds;
    for (int run = 0; run < kRuns; ++run) {
        prepare();
        seconds.push_back(SecondsOf(work));
    }
    const double median = Median(seconds);
    std::printf("  %-56s %8.1f ms   (runs:", what, median * 1000);
    for (double s : seconds) std::printf(" %.1f", s * 1000);
    std::printf(")\n");
    return median;
}

double Report(const char* what, const std::function<void()>& work) { return Report(what, [] {}, work); }

}  // namespace vorn::bench
