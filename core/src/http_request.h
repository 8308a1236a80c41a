#pragma once

#include <string>
#include <vector>

#include "vorn/http_url.h"

namespace vorn::detail {

// The head of a GET for `url`: the request line, Basic authorization when the link carries a
// user, Host, Connection: close, the extra lines (each without its line break) and the empty line.
std::string BuildGetRequest(const HttpUrl& url, const std::vector<std::string>& extraHeaderLines);

}  // namespace vorn::detail
