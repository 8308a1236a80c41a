#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vorn::test {

// A fresh folder under /tmp, removed with everything in it when the object goes.
class TempDir {
public:
    TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir();

    const std::filesystem::path& path() const { return path_; }
    // `name` inside the folder, as a string.
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    // The names in the folder, hidden ones included, sorted.
    std::vector<std::string> entries() const;

private:
    std::filesystem::path path_;
};

// The whole content of a file; empty when it cannot be read.
std::string ReadFileContent(const std::filesystem::path& path);
void WriteFileContent(const std::filesystem::path& path, const std::string& content);

}  // namespace vorn::test
