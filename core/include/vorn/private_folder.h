#pragma once

#include <string>

#include "vorn/unique_fd.h"

namespace vorn {

// Opens the folder `path` that holds one user's private files, creating it with mode 0700 when
// it does not exist. Refuses a folder that is a symbolic link, is no directory, belongs to
// someone else or is open to group or others. Returns a close-on-exec descriptor, or none.
UniqueFd OpenPrivateFolder(const std::string& path);

}  // namespace vorn
