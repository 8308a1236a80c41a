#include "vorn/target_path.h"

#include "ascii.h"
#include "vorn/url_decode.h"

namespace vorn {
namespace {

void RefuseUnsafe(std::string_view name) {
    if (name.empty()) throw UnsafeFileNameError("The link names no file");
    const bool unsafe = name == "." || name == ".." ||
                        name.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos;
    if (unsafe) throw UnsafeFileNameError("Unsafe file name \"" + detail::ShownInMessage(name) + "\"");
}

}  // namespace

std::string ExtractFileName(std::string_view path) {
    const std::size_t lastDelimiter = path.find_last_of("/\\:");
    if (lastDelimiter == std::string_view::npos) return std::string(path);
    return std::string(path.substr(lastDelimiter + 1));
}

std::string IncludeTrailingPathDelimiter(std::string_view folder) {
    // A "\" is an ordinary character in a folder's name here, so only "/" ends a folder.
    std::string path(folder);
    if (!folder.ends_with('/')) path += '/';
    return path;
}

std::string BuildTargetPath(std::string_view folder, std::string_view link) {
    const std::string name = URLDecode(ExtractFileName(link));
    RefuseUnsafe(name);
    return IncludeTrailingPathDelimiter(folder) + name;
}

}  // namespace vorn
