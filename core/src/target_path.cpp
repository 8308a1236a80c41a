#include "vorn/target_path.h"

#include <algorithm>

#include "ascii.h"
#include "vorn/url_decode.h"

namespace vorn {
namespace {

// A delimiter would lead out of the folder, a zero byte cut the name short, and any other
// control byte make a name that cannot be shown or typed.
bool IsUnsafeInName(char c) { return c == '/' || c == '\\' || detail::IsControlByte(c); }

void RefuseUnsafe(std::string_view name) {
    if (name.empty()) throw UnsafeFileNameError("The link names no file");
    const bool unsafe = name == "." || name == ".." || std::any_of(name.begin(), name.end(), IsUnsafeInName);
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
