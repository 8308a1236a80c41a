#include "vorn/private_folder.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorn {

UniqueFd OpenPrivateFolder(const std::string& path) {
    const bool created = mkdir(path.c_str(), 0700) == 0;
    if (!created && errno != EEXIST) return {};

    UniqueFd folder(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.Valid()) return {};
    struct stat status {};
    const bool isPrivate = fstat(folder.Get(), &status) == 0 && S_ISDIR(status.st_mode) &&
                           status.st_uid == geteuid() && (status.st_mode & 077) == 0;
    // A strict umask may have taken the owner's own rights from a folder we just made.
    if (!isPrivate || (created && fchmod(folder.Get(), 0700) != 0)) return {};
    return folder;
}

}  // namespace vorn
