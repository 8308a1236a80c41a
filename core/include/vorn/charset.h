#pragma once

#include <string>
#include <string_view>

namespace vorn {

// Turns a page body into UTF-8. The character set comes from the Content-Type header's
// charset parameter, else from a <meta> or <?xml ... encoding=?> declaration in the body.
// Without a usable declaration, valid UTF-8 stays as it is and anything else is read as
// windows-1252. The result is always well-formed UTF-8: what cannot be decoded becomes U+FFFD.
std::string DecodePageText(std::string_view body, std::string_view contentType);

}  // namespace vorn
