#include "utf8.h"

#include <cstdint>
#include <cstring>

namespace vorn::detail {
namespace {

// Moves `p` past the bytes below 0x80 that follow, eight at a time.
const unsigned char* SkipAscii(const unsigned char* p, const unsigned char* end) {
    constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
    while (end - p >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, sizeof word);
        if (word & kHighBits) break;
        p += 8;
    }
    while (p < end && *p < 0x80) ++p;
    return p;
}

// How far the bytes at `p` follow a well-formed sequence.
struct SequenceMatch {
    std::size_t length;  // the bytes that agree with a well-formed sequence, at least 1
    bool complete;       // those bytes are a whole sequence
};

SequenceMatch MatchSequence(const unsigned char* p, const unsigned char* end) {
    const unsigned lead = *p;
    std::size_t trailing;
    unsigned secondLow = 0x80, secondHigh = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        trailing = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        trailing = 2;
        if (lead == 0xE0) secondLow = 0xA0;   // overlong
        if (lead == 0xED) secondHigh = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        trailing = 3;
        if (lead == 0xF0) secondLow = 0x90;   // overlong
        if (lead == 0xF4) secondHigh = 0x8F;  // beyond U+10FFFF
    } else {
        return {1, false};
    }
    std::size_t length = 1;
    while (length <= trailing && p + length < end) {
        const unsigned low = length == 1 ? secondLow : 0x80;
        const unsigned high = length == 1 ? secondHigh : 0xBF;
        if (p[length] < low || p[length] > high) break;
        ++length;
    }
    return {length, length == trailing + 1};
}

const unsigned char* BytesOf(std::string_view text) { return reinterpret_cast<const unsigned char*>(text.data()); }

}  // namespace

bool IsValidUtf8(std::string_view text) {
    const auto end = BytesOf(text) + text.size();
    for (auto p = SkipAscii(BytesOf(text), end); p < end; p = SkipAscii(p, end)) {
        const SequenceMatch match = MatchSequence(p, end);
        if (!match.complete) return false;
        p += match.length;
    }
    return true;
}

std::string ToValidUtf8(std::string text) {
    const auto begin = BytesOf(text);
    const auto end = begin + text.size();
    std::string valid;
    std::size_t kept = 0;  // the bytes of `text` before this offset are in `valid` already
    for (auto p = SkipAscii(begin, end); p < end; p = SkipAscii(p, end)) {
        const SequenceMatch match = MatchSequence(p, end);
        if (!match.complete) {
            const auto at = static_cast<std::size_t>(p - begin);
            valid.append(text, kept, at - kept).append(kReplacementCharacter);
            kept = at + match.length;
        }
        p += match.length;
    }
    if (kept == 0) return text;
    valid.append(text, kept);
    return valid;
}

std::string Latin1ToUtf8(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size() + bytes.size() / 8);
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            text.push_back(c);
        } else {
            text.push_back(static_cast<char>(0xC0 | (byte >> 6)));
            text.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
        }
    }
    return text;
}

}  // namespace vorn::detail
