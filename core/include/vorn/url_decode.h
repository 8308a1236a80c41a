#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace vorn {

// Raised for a percent sign followed by two bytes that are not a hexadecimal number.
// Its message reads "$zz" is an invalid integer (the three bytes in double quotes).
class ConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Replaces each "%" that has two more bytes after it, with those two bytes, by the byte they
// spell in hexadecimal. Every other byte is copied as it is, "+" included.
std::string URLDecode(std::string_view EncodedURL);

}  // namespace vorn
