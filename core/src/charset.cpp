#include "vorn/charset.h"

#include <algorithm>
#include <array>
#include <optional>

#include "ascii.h"
#include "charset_declaration.h"
#include "iconv_decoder.h"
#include "utf8.h"

namespace vorn {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kUtf16BeBom = "\xFE\xFF";
constexpr std::string_view kWindows1252 = "windows-1252";

// Pages that say Latin-1 or ASCII are in practice written in windows-1252, a superset of
// Latin-1's printable characters; browsers read them so, and so do we.
constexpr std::array<std::string_view, 17> kWindows1252Labels = {
    "ansi_x3.4-1968", "ascii",    "cp1252", "cp819",           "csisolatin1",  "ibm819",
    "iso-8859-1",     "iso-ir-100", "iso8859-1", "iso88591",  "iso_8859-1",   "iso_8859-1:1987",
    "l1",             "latin1",   "us-ascii", "windows-1252",  "x-cp1252",
};

bool IsLabelChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' ||
           c == ':';
}

// The iconv name for a declared label, or nothing for a label that cannot name a character set.
std::optional<std::string> IconvNameOf(std::string_view label, bool declaredInBody) {
    const std::string name = detail::AsciiLowered(label);
    if (name.empty() || name.size() > 40 || !std::all_of(name.begin(), name.end(), IsLabelChar)) {
        return std::nullopt;
    }
    if (std::find(kWindows1252Labels.begin(), kWindows1252Labels.end(), name) !=
        kWindows1252Labels.end()) {
        return std::string(kWindows1252);
    }
    // A declaration we could read as ASCII text is itself proof that the page is no UTF-16/32.
    if (declaredInBody && (name.starts_with("utf-16") || name.starts_with("utf-32") ||
                           name.starts_with("ucs-2") || name.starts_with("ucs-4"))) {
        return "utf-8";
    }
    return name;
}

std::string WithoutUtf8Bom(std::string text) {
    if (text.starts_with(kUtf8Bom)) text.erase(0, kUtf8Bom.size());
    return text;
}

// Nothing when iconv does not know the character set. What iconv gives is checked as well:
// some of its decoders pass on code points that UTF-8 cannot hold.
std::optional<std::string> DecodeAs(std::string_view bytes, const std::string& iconvName) {
    if (iconvName == "utf-8" || iconvName == "utf8") return WithoutUtf8Bom(detail::ToValidUtf8(std::string(bytes)));
    auto text = detail::ConvertToUtf8(bytes, iconvName);
    if (!text) return std::nullopt;
    return WithoutUtf8Bom(detail::ToValidUtf8(std::move(*text)));
}

std::optional<std::string> DecodeAsDeclared(std::string_view body,
                                            const std::optional<std::string>& label,
                                            bool declaredInBody) {
    if (!label) return std::nullopt;
    const auto name = IconvNameOf(*label, declaredInBody);
    if (!name) return std::nullopt;
    return DecodeAs(body, *name);
}

// A byte order mark says more about the bytes than any declaration.
std::optional<std::string> DecodeByByteOrderMark(std::string_view body) {
    if (body.starts_with(kUtf8Bom)) return DecodeAs(body.substr(kUtf8Bom.size()), "utf-8");
    if (body.starts_with(kUtf16LeBom)) return DecodeAs(body.substr(kUtf16LeBom.size()), "utf-16le");
    if (body.starts_with(kUtf16BeBom)) return DecodeAs(body.substr(kUtf16BeBom.size()), "utf-16be");
    return std::nullopt;
}

}  // namespace

std::string DecodePageText(std::string_view body, std::string_view contentType) {
    if (auto text = DecodeByByteOrderMark(body)) return std::move(*text);
    if (auto text = DecodeAsDeclared(body, detail::CharsetOfContentType(contentType), false)) {
        return std::move(*text);
    }
    if (auto text = DecodeAsDeclared(body, detail::CharsetDeclaredInBody(body), true)) {
        return std::move(*text);
    }
    if (detail::IsValidUtf8(body)) return std::string(body);
    if (auto text = DecodeAs(body, std::string(kWindows1252))) return std::move(*text);
    return detail::Latin1ToUtf8(body);
}

}  // namespace vorn
