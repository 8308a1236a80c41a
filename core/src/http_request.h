#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "vorn/http_url.h"

namespace vorn::detail {

// The head of a GET for `url`: the request line, Basic authorization when the link carries a
// user, Host, Connection: close, the extra lines (each without its line break) and the empty line.
std::string BuildGetRequest(const HttpUrl& url, const std::vector<std::string>& extraHeaderLines);

std::string Base64Encode(std::string_view bytes);

}  // namespace vorn::detail
