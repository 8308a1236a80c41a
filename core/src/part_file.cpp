#include "part_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <system_error>

namespace vorn::detail {
namespace {

constexpr int kNameAttempts = 100;

std::string FolderOf(const std::string& target) {
    const auto slash = target.rfind('/');
    return slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
}

std::string RandomPartName() {
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static thread_local std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
    std::string name = ".vorn-";
    for (int i = 0; i < 6; ++i) name += kLetters[pick(generator)];
    return name + ".part";
}

}  // namespace

PartFile::PartFile(const std::string& target) : target_(target) {
    const std::string folder = FolderOf(target);
    for (int attempt = 0; attempt < kNameAttempts && !fd_.Valid(); ++attempt) {
        path_ = folder + RandomPartName();
        fd_.Reset(::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666));
        if (!fd_.Valid() && errno != EEXIST) {
            break;
        }
    }
    if (!fd_.Valid()) {
        throw std::system_error(errno, std::generic_category());
    }
    buffer_.reserve(kBufferSize);
}

PartFile::~PartFile() {
    fd_.Reset();
    if (!committed_) {
        ::unlink(path_.c_str());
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
    if (fd_.Reset() != 0) {
        return errno;
    }
    if (::rename(path_.c_str(), target_.c_str()) != 0) {
        return errno;
    }
    committed_ = true;
    return 0;
}

}  // namespace vorn::detail
