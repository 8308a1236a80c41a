#include "part_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <utility>

#include "unfinished_name.h"
#include "vorn/fetch_error.h"

namespace vorn::detail {
namespace {

constexpr int kNameAttempts = 100;

std::string RandomHiddenName() {
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static thread_local std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
    std::string name = ".vorn-";
    for (int i = 0; i < 6; ++i) name += kLetters[pick(generator)];
    return name + ".part";
}

// A hidden name that was free, or the errno that ended the search for one.
struct HiddenNameFound {
    std::string name;
    int error = 0;
};

// Tries random hidden names with `tryName`, which answers 0 once it has taken the name and an
// errno otherwise, until one is free: up to kNameAttempts names, EEXIST when all were taken.
template <typename TryName>
HiddenNameFound FindFreeHiddenName(TryName tryName) {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::string name = RandomHiddenName();
        const int error = tryName(name);
        if (error == 0) return {std::move(name), 0};
        if (error != EEXIST) return {{}, error};
    }
    return {{}, EEXIST};
}

int OpenTmpFile(int folder) { return ::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666); }

// What open(2) answers with O_TMPFILE where the file system or the kernel cannot make nameless files.
bool NamelessFilesUnsupported(int error) { return error == EOPNOTSUPP || error == EISDIR || error == EINVAL; }

std::string DescriptorPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// A nameless file is named through its /proc path, which is missing where /proc is not mounted,
// as in some containers and chroots.
bool CanBeNamed(int fd) { return ::access(DescriptorPath(fd).c_str(), F_OK) == 0; }

}  // namespace

int (*PartFile::OpenNameless)(int folder) = OpenTmpFile;

void FailCreation(const std::string& target, int error) {
    throw FetchError("Unable to create file \"" + target + "\": " + std::strerror(error));
}

PartFile::PartFile(const std::string& target) {
    const auto slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    name_ = slash == std::string::npos ? target : target.substr(slash + 1);
    folder_.Reset(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder_.Valid()) {
        FailCreation(target, errno);
    }
    fd_.Reset(OpenNameless(folder_.Get()));
    if (!fd_.Valid() && !NamelessFilesUnsupported(errno)) {
        FailCreation(target, errno);
    }
    if (!fd_.Valid() || !CanBeNamed(fd_.Get())) {
        fd_.Reset();
        CreateHidden(target);
    }
    buffer_.reserve(kBufferSize);
}

void PartFile::CreateHidden(const std::string& target) {
    const auto created = FindFreeHiddenName([this](const std::string& name) {
        fd_.Reset(::openat(folder_.Get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666));
        return fd_.Valid() ? 0 : errno;
    });
    if (created.error != 0) {
        FailCreation(target, created.error);
    }
    hiddenName_ = created.name;
    RememberUnfinishedName(folder_.Get(), hiddenName_);
}

PartFile::~PartFile() {
    fd_.Reset();
    if (!committed_ && HasHiddenName()) {
        ::unlinkat(folder_.Get(), hiddenName_.c_str(), 0);
        ForgetUnfinishedName();
    }
}

int PartFile::Write(std::string_view bytes) {
    if (buffer_.size() + bytes.size() > kBufferSize) {
        if (const int error = Flush(); error != 0) {
            return error;
        }
        if (bytes.size() >= kBufferSize) {
            return WriteAll(bytes);
        }
    }
    buffer_.append(bytes);
    return 0;
}

int PartFile::Flush() {
    const int error = WriteAll(buffer_);
    buffer_.clear();
    return error;
}

int PartFile::WriteAll(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd_.Get(), bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return written < 0 ? errno : ENOSPC;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

int PartFile::Commit() {
    if (const int error = Flush(); error != 0) {
        return error;
    }
    if (!HasHiddenName()) {
        return LinkNameless();
    }
    if (const int error = TakeOverPermissions(); error != 0) {
        return error;
    }
    return RenameHidden();
}

// A replaced file's permission bits pass to its successor: a private file stays private.
int PartFile::TakeOverPermissions() {
    struct stat replaced {};
    if (::fstatat(folder_.Get(), name_.c_str(), &replaced, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(replaced.st_mode)) {
        return 0;
    }
    return ::fchmod(fd_.Get(), replaced.st_mode & (S_IRWXU | S_IRWXG | S_IRWXO)) == 0 ? 0 : errno;
}

// The file takes the target's name straight away when the name is free. A link cannot replace
// a file: when the name is taken, the file gets the permission bits of the one it replaces, is
// linked under a hidden name and renamed over the target. An error that closing reports fails
// the download and takes the new name away again, so that nothing has changed.
int PartFile::LinkNameless() {
    if (const int error = LinkAs(name_); error == 0) {
        if (fd_.Reset() != 0) {
            const int closeError = errno;
            ::unlinkat(folder_.Get(), name_.c_str(), 0);
            return closeError;
        }
        committed_ = true;
        return 0;
    } else if (error != EEXIST) {
        return error;
    }
    if (const int error = TakeOverPermissions(); error != 0) {
        return error;
    }
    const auto linked = FindFreeHiddenName([this](const std::string& name) { return LinkAs(name); });
    if (linked.error != 0) {
        return linked.error;
    }
    hiddenName_ = linked.name;
    RememberUnfinishedName(folder_.Get(), hiddenName_);
    return RenameHidden();
}

// Linking the descriptor itself (AT_EMPTY_PATH) would spare the kernel the /proc look-up, about
// a microsecond a file, but before Linux 6.10 it is refused to an unprivileged caller.
int PartFile::LinkAs(const std::string& name) {
    const std::string source = DescriptorPath(fd_.Get());
    return ::linkat(AT_FDCWD, source.c_str(), folder_.Get(), name.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

int PartFile::RenameHidden() {
    if (fd_.Reset() != 0) {
        return errno;
    }
    if (::renameat(folder_.Get(), hiddenName_.c_str(), folder_.Get(), name_.c_str()) != 0) {
        return errno;
    }
    committed_ = true;
    ForgetUnfinishedName();
    return 0;
}

}  // namespace vorn::detail
