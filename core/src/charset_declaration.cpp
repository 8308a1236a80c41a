/*
 * Finds the character set a page or a Content-Type value names, without decoding the page. The
 * body search looks first at an XML declaration at the page's very start and then at the <meta
 * tags within the first kDeclarationSearchBytes bytes. Both searches, and the Content-Type one,
 * end in ValueOfKey, which matches the key case-insensitively and reads a quoted or bare value.
 * Each returns the first non-empty value found, as written, without checking that the name is a
 * known charset.
 */
#include "charset_declaration.h"

#include <algorithm>

#include "ascii.h"

namespace vorn::detail {
namespace {

// Declarations this far into a page are still found; a page that puts its first one later
// is read as if it declared none.
constexpr std::size_t kDeclarationSearchBytes = 8 * 1024;

// Letters are compared after lowering, so both cases count; a key preceded by one of these
// characters is part of a longer name and is not taken.
bool IsNameChar(char c) {
    const char lower = AsciiLower(c);
    return (lower >= 'a' && lower <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// `needle` must be lower case.
std::size_t FindIgnoringCase(std::string_view text, std::string_view needle, std::size_t from) {
    // Clamping `from` keeps the start iterator inside the text when a caller passes a position
    // past its end.
    const auto hit = std::search(text.begin() + static_cast<std::ptrdiff_t>(std::min(from, text.size())),
                                 text.end(), needle.begin(), needle.end(),
                                 [](char a, char b) { return AsciiLower(a) == b; });
    return hit == text.end() ? std::string_view::npos : static_cast<std::size_t>(hit - text.begin());
}

std::size_t SkipBlanks(std::string_view text, std::size_t pos) {
    while (pos < text.size() && IsAsciiWhitespace(text[pos])) ++pos;
    return pos;
}

// The value of the first `key=value` in `text` whose key stands as a word of its own; the value
// may be quoted with " or ', and ends unquoted at a blank, ";", ">", a quote or a "/".
std::optional<std::string> ValueOfKey(std::string_view text, std::string_view key) {
    for (std::size_t at = FindIgnoringCase(text, key, 0); at != std::string_view::npos;
         at = FindIgnoringCase(text, key, at + 1)) {
        // Skips "xcharset=" or "my-charset=": the key must not continue a longer name to its left.
        if (at > 0 && IsNameChar(text[at - 1])) continue;
        std::size_t pos = SkipBlanks(text, at + key.size());
        // A key not followed, after blanks, by "=" is only a word in the text, so the search goes
        // on to its next occurrence.
        if (pos >= text.size() || text[pos] != '=') continue;
        pos = SkipBlanks(text, pos + 1);
        if (pos >= text.size()) return std::nullopt;
        std::size_t end;
        if (text[pos] == '"' || text[pos] == '\'') {
            const char quote = text[pos++];
            // A quoted value with no closing quote runs to the end of the text.
            end = text.find(quote, pos);
            if (end == std::string_view::npos) end = text.size();
        } else {
            end = pos;
            // Example: in `content="text/html; charset=utf-8"` the key follows a blank, and the
            // bare value stops at the closing double quote, giving "utf-8".
            while (end < text.size() && !IsAsciiWhitespace(text[end]) &&
                   std::string_view(";>\"'/").find(text[end]) == std::string_view::npos) {
                ++end;
            }
        }
        const std::string_view value = Trim(text.substr(pos, end - pos), IsAsciiWhitespace);
        // An empty or all-blank value does not end the search; a later occurrence of the key may
        // still give one.
        if (!value.empty()) return std::string(value);
    }
    return std::nullopt;
}

std::optional<std::string> CharsetOfXmlDeclaration(std::string_view head) {
    // The declaration must be the very first bytes, and "<?xml" is matched case-sensitively.
    if (!head.starts_with("<?xml")) return std::nullopt;
    const std::size_t end = head.find("?>");
    if (end == std::string_view::npos) return std::nullopt;
    // Only the text before "?>" is searched, so an "encoding=" further into the page is not read
    // as the declaration.
    return ValueOfKey(head.substr(0, end), "encoding");
}

std::optional<std::string> CharsetOfMetaTags(std::string_view head) {
    constexpr std::string_view kMetaOpen = "<meta";
    for (std::size_t at = FindIgnoringCase(head, kMetaOpen, 0); at != std::string_view::npos;
         at = FindIgnoringCase(head, kMetaOpen, at + kMetaOpen.size())) {
        const std::size_t nameEnd = at + kMetaOpen.size();
        // "<meta" must be followed by a blank or "/", so tags such as "<metadata" are passed over.
        if (nameEnd >= head.size() || !(IsAsciiWhitespace(head[nameEnd]) || head[nameEnd] == '/')) continue;
        const std::size_t tagEnd = head.find('>', nameEnd);
        // The tag runs to the next ">", or to the end of the head when none follows.
        const std::string_view tag = head.substr(nameEnd, tagEnd == std::string_view::npos
                                                              ? std::string_view::npos
                                                              : tagEnd - nameEnd);
        if (auto charset = ValueOfKey(tag, "charset")) return charset;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> CharsetOfContentType(std::string_view contentType) {
    // Searching only after the first ";" keeps the media type itself from being matched as a key.
    const std::size_t parameters = contentType.find(';');
    if (parameters == std::string_view::npos) return std::nullopt;
    return ValueOfKey(contentType.substr(parameters), "charset");
}

std::optional<std::string> CharsetDeclaredInBody(std::string_view body) {
    // substr clamps the length, so a body shorter than the limit is searched whole.
    const std::string_view head = body.substr(0, kDeclarationSearchBytes);
    // A charset from the XML declaration wins over any <meta tag.
    if (auto charset = CharsetOfXmlDeclaration(head)) return charset;
    return CharsetOfMetaTags(head);
}

}  // namespace vorn::detail
