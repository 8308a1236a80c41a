#pragma once

#include <string>
#include <vector>

#include "vorn/unique_fd.h"

namespace vorn {

// Opens the folder for one user's runtime files: the first of `candidates` that is an absolute
// path to a directory of the user's own, else the private folder `fallback` (OpenPrivateFolder).
// Returns a close-on-exec descriptor, or none.
UniqueFd OpenRuntimeFolder(const std::vector<std::string>& candidates, const std::string& fallback);

}  // namespace vorn
