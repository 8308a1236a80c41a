#pragma once

#include <algorithm>
#include <string>
#include <string_view>

// Byte-wise text helpers of the core. Case and digits are ASCII's alone: bytes above 127 and
// the locale play no part.
namespace vorn::detail {

inline char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
inline char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

inline std::string AsciiLowered(std::string_view text) {
    std::string lowered(text);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(), AsciiLower);
    return lowered;
}

inline bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

// The hexadecimal digits, indexed by value, in upper case as the core writes its escapes.
inline constexpr std::string_view kHexDigits = "0123456789ABCDEF";

// The value of a hexadecimal digit in either case, or -1 for any other byte.
inline int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A blank in the lines of an HTTP reply head or a chunk size line: space or horizontal tab.
inline bool IsSpaceOrTab(char c) { return c == ' ' || c == '\t'; }

// White space as HTML reads it: space, tab, line feed, form feed and carriage return.
inline bool IsAsciiWhitespace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// `text` without the bytes at either end for which `isBlank` holds.
inline std::string_view Trim(std::string_view text, bool (*isBlank)(char)) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

// An ASCII control character: a byte below 32, or 127.
inline bool IsControlByte(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 32 || byte == 127;
}

// Bytes as a message shows them: a control byte, which would cut, break or hide the text, reads
// as an escape ("\0", "\n", "\r", "\t", else "\x" and two hexadecimal digits).
inline std::string ShownInMessage(std::string_view bytes) {
    std::string shown;
    shown.reserve(bytes.size());
    for (const char c : bytes) {
        if (!IsControlByte(c)) shown += c;
        else if (c == '\0') shown += "\\0";
        else if (c == '\n') shown += "\\n";
        else if (c == '\r') shown += "\\r";
        else if (c == '\t') shown += "\\t";
        else shown.append("\\x").append(1, kHexDigits[(c >> 4) & 0xF]).append(1, kHexDigits[c & 0xF]);
    }
    return shown;
}

}  // namespace vorn::detail
