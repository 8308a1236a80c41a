#include "vorn/fetch_error.h"

namespace vorn {
namespace {

std::string DescribeTimeout(TimeoutKind kind, std::chrono::milliseconds limit, std::string_view peer) {
    switch (kind) {
        case TimeoutKind::Connect:
            return "Connection to " + std::string(peer) + " timed out.";
        case TimeoutKind::Idle:
            return "No data received from the server for " + DescribeDuration(limit);
        case TimeoutKind::Whole:
            return "The page did not arrive within " + DescribeDuration(limit);
    }
    return "Timed out";
}

}  // namespace

TimeoutError::TimeoutError(TimeoutKind kind, std::chrono::milliseconds limit, std::string_view peer)
    : FetchError(DescribeTimeout(kind, limit, peer)), kind_(kind) {}

std::string DescribeDuration(std::chrono::milliseconds duration) {
    const auto count = duration.count();
    if (count % 1000 != 0) {
        return std::to_string(count) + " milliseconds";
    }
    return std::to_string(count / 1000) + (count == 1000 ? " second" : " seconds");
}

}  // namespace vorn
