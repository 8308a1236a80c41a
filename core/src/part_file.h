#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "vorn/unique_fd.h"

namespace vorn::detail {

// A hidden file created exclusively beside a target ("<folder>/.vorn-XXXXXX.part"). It takes the
// target's place only through Commit; otherwise it is removed when the object goes.
// Writes are gathered into large ones: written 4096 bytes at a time, a file costs the system
// about three times the work of the same file written in large pieces.
class PartFile {
public:
    // Throws std::system_error with the errno of the failed creation.
    explicit PartFile(const std::string& target);
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;
    ~PartFile();

    // Adds `bytes` to the file; returns 0, or the errno of the write that failed. What the
    // buffer holds reaches the file by Flush, by Commit, or when the buffer is full.
    int Write(std::string_view bytes);
    // Writes out what the buffer holds; returns 0, or the errno of the write that failed.
    int Flush();
    // Flushes, closes the file and renames it over the target; returns 0 or an errno.
    int Commit();

private:
    static constexpr std::size_t kBufferSize = 256 * 1024;

    int WriteAll(std::string_view bytes);

    std::string buffer_;
    std::string target_;
    std::string path_;
    UniqueFd fd_;
    bool committed_ = false;
};

}  // namespace vorn::detail
