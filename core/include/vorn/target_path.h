#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace vorn {

// A link whose decoded file name would leave the chosen folder or change its meaning.
class UnsafeFileNameError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The text after the last "/", "\" or ":"; the whole text when it has none.
std::string ExtractFileName(std::string_view path);

// The folder with "/" appended when it does not end in "/" (an empty folder gets one too).
std::string IncludeTrailingPathDelimiter(std::string_view folder);

// Where a link is saved: the chosen folder, used exactly as chosen, followed by the link's
// percent-decoded file name. Throws ConvertError for an invalid escape and
// UnsafeFileNameError for a name that is empty, "." or "..", or holds "/", "\" or a control
// byte (below 32, or 127).
std::string BuildTargetPath(std::string_view folder, std::string_view link);

}  // namespace vorn
