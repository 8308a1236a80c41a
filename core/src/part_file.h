#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "vorn/unique_fd.h"

namespace vorn::detail {

// Throws the FetchError "Unable to create file "<target>": <the system's text for error>".
[[noreturn]] void FailCreation(const std::string& target, int error);

// The file that a download is written into; it takes the target's place only through Commit.
// Where the file system can make one and /proc can give it a name, it is a nameless file in the
// target's folder, so that however the process ends, nothing of an unfinished download stays
// behind. Elsewhere it is a hidden file beside the target ("<folder>/.vorn-XXXXXX.part"),
// removed when the object goes and, through RemoveUnfinishedDownload, by the program's signal
// and exit handlers.
// The folder is held open and everything in it is reached by name, so a folder path as long as
// the system allows works whenever the target's own path does.
// Writes are gathered into large ones: written 4096 bytes at a time, a file costs the system
// about three times the work of the same file written in large pieces.
class PartFile {
public:
    // Throws FetchError through FailCreation when the file cannot be made.
    explicit PartFile(const std::string& target);
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;
    ~PartFile();

    // Adds `bytes` to the file; returns 0, or the errno of the write that failed. What the
    // buffer holds reaches the file by Flush, by Commit, or when the buffer is full.
    int Write(std::string_view bytes);
    // Writes out what the buffer holds; returns 0, or the errno of the write that failed.
    int Flush();
    // Flushes, closes the file and gives it the target's name, with the permission bits of the
    // file it replaces; returns 0 or an errno. A file of that name is replaced in one step.
    int Commit();

    // Opens a nameless file for writing in the folder, as open(2) with O_TMPFILE does. Tests put
    // in its place one that fails as it does on a file system without nameless files.
    static int (*OpenNameless)(int folder);

private:
    static constexpr std::size_t kBufferSize = 256 * 1024;

    // From the start where the file could not be nameless, or once LinkNameless has linked it
    // under a hidden name.
    bool HasHiddenName() const { return !hiddenName_.empty(); }
    void CreateHidden(const std::string& target);
    int TakeOverPermissions();
    int LinkNameless();
    // Gives the nameless file the name `name` in the folder; returns 0 or an errno.
    int LinkAs(const std::string& name);
    int RenameHidden();
    int WriteAll(std::string_view bytes);

    std::string buffer_;
    std::string name_;        // the target's name in its folder
    std::string hiddenName_;  // the file's hidden name in the folder; empty while it has none
    UniqueFd folder_;
    UniqueFd fd_;
    bool committed_ = false;
};

}  // namespace vorn::detail
