#pragma once

#include <functional>
#include <vector>

namespace vorn::bench {

constexpr double kMiB = 1024.0 * 1024.0;

double SecondsOf(const std::function<void()>& work);
double Median(std::vector<double> values);

// Runs `prepare` untimed and then `work` timed, three times; prints and returns the median.
double Report(const char* what, const std::function<void()>& prepare, const std::function<void()>& work);
double Report(const char* what, const std::function<void()>& work);

}  // namespace vorn::bench
