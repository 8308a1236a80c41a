/*
 * Builds the message of a TimeoutError from the kind of limit that ran out; a connect timeout
 * names the peer, the other two name the duration of the limit.
 */
#include "vorn/fetch_error.h"

#include "vorn/text.h"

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
    // Reached only when `kind` holds a value outside the three named kinds, as a cast can make.
    return "Timed out";
}

}  // namespace

TimeoutError::TimeoutError(TimeoutKind kind, std::chrono::milliseconds limit, std::string_view peer)
    : FetchError(DescribeTimeout(kind, limit, peer)), kind_(kind) {}

}  // namespace vorn
