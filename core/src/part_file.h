#pragma once

#include <string>
#include <string_view>

namespace vorn::detail {

// A hidden file created exclusively beside a target ("<folder>/.vorn-XXXXXX.part"). It takes the
// target's place only through Commit; otherwise it is removed when the object goes.
class PartFile {
public:
    // Throws std::system_error with the errno of the failed creation.
    explicit PartFile(const std::string& target);
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;
    ~PartFile();

    // Writes all of `bytes`; returns 0, or the errno of the write that failed.
    int Write(std::string_view bytes);
    // Closes the file and renames it over the target; returns 0 or an errno.
    int Commit();

private:
    std::string target_;
    std::string path_;
    int fd_ = -1;
    bool committed_ = false;
};

}  // namespace vorn::detail
