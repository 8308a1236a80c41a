#pragma once

#include <netinet/in.h>

#include <optional>
#include <string>

namespace vorn::detail {

// The IPv4 address of `host`: a dotted address as it is, any other name through the system's
// IPv4 lookup. Names under ".invalid" never resolve and are refused without asking anyone.
std::optional<in_addr> LookUpIPv4(const std::string& host);

}  // namespace vorn::detail
