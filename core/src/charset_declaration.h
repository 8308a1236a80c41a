#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vorn::detail {

// The charset parameter of a Content-Type header value, quoted or not.
std::optional<std::string> CharsetOfContentType(std::string_view contentType);

// The character set that the start of a page declares: the encoding of an XML declaration at
// its very start, else the first <meta charset=...> or <meta content="...; charset=...">.
std::optional<std::string> CharsetDeclaredInBody(std::string_view body);

}  // namespace vorn::detail
