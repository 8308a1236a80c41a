#include "vorn/runtime_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "vorn/private_folder.h"
#include "vorn/unique_fd.h"

namespace vorn {
namespace {

// A descriptor of `path` when it is an absolute path to a directory of ours, else none.
UniqueFd OpenOwnFolder(const std::string& path) {
    if (!path.starts_with('/')) return {};
    UniqueFd folder(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat status {};
    if (!folder.Valid() || fstat(folder.Get(), &status) != 0 || !S_ISDIR(status.st_mode) ||
        status.st_uid != geteuid()) {
        return {};
    }
    return folder;
}

}  // namespace

UniqueFd OpenRuntimeFolder(const std::vector<std::string>& candidates, const std::string& fallback) {
    for (const std::string& candidate : candidates) {
        if (UniqueFd folder = OpenOwnFolder(candidate); folder.Valid()) return folder;
    }
    return OpenPrivateFolder(fallback);
}

}  // namespace vorn
