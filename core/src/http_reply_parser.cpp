/*
 * Parses the reply side of HTTP/1.1: status lines, header fields, the body framing and chunked
 * bodies. ReplyHeadReader pulls blocks from a ByteSource into the caller's `pending` string,
 * splits lines, enforces per-line and per-section size limits, and erases each head once read so
 * only body bytes remain in `pending`. ReadFinalReplyHead repeats this over interim 1xx heads,
 * carrying the bytes already spent so the section limit covers all of them together. DecideFraming
 * then picks chunked, by-length or the default framing, and ChunkedDecoder unpacks a chunked body
 * as it arrives in pieces.
 */
#include "vorn/http_reply_parser.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "ascii.h"
#include "vorn/text.h"

namespace vorn {
namespace {

using detail::EqualsIgnoringAsciiCase;
using detail::HexDigitValue;
using detail::IsSpaceOrTab;
using detail::Trim;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The word at the front of `text`, which is advanced past it and the blanks after it.
std::string_view TakeWord(std::string_view& text) {
    // Only spaces separate words; a tab stays inside the word.
    const auto end = std::min(text.find(' '), text.size());
    const std::string_view word = text.substr(0, end);
    text.remove_prefix(end);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    return word;
}

std::optional<std::int64_t> ParseInt64(std::string_view text) {
    text = Trim(text, IsSpaceOrTab);
    // from_chars refuses a leading "+", so it is removed here; "-5" still parses, and
    // DecideFraming treats a negative length as absent.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Trailing text makes the value invalid: "12abc" gives nothing instead of 12.
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// What a message quotes of the server's bytes: a line of up to 100 KiB would bury the message.
std::string Excerpt(std::string_view text) {
    constexpr std::size_t kMaxQuotedBytes = 64;
    if (text.size() <= kMaxQuotedBytes) return std::string(text);
    return std::string(text.substr(0, kMaxQuotedBytes)) + "...";
}

std::optional<HeaderField> ParseHeaderField(std::string_view line) {
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) {
        return std::nullopt;  // not a field; ignored like a comment
    }
    return HeaderField{std::string(Trim(line.substr(0, colon), IsSpaceOrTab)),
                       std::string(Trim(line.substr(colon + 1), IsSpaceOrTab))};
}

}  // namespace

StatusLine ParseStatusLine(std::string_view line) {
    std::string_view rest = line;
    std::string version(TakeWord(rest));
    std::transform(version.begin(), version.end(), version.begin(), detail::AsciiUpper);
    // Checking after upper-casing lets "http/1.1" through as well as "HTTP/1.1".
    if (version.rfind("HTTP/", 0) != 0) {
        throw FetchError("Invalid protocol version in response: \"" + Excerpt(version) + "\"");
    }
    const std::string_view code = TakeWord(rest);
    // At most nine digits always fits in an int, so the conversion below cannot overflow or fail.
    if (code.empty() || code.size() > 9 || !std::all_of(code.begin(), code.end(), IsDigit)) {
        throw FetchError("Invalid response status code: " + Excerpt(code));
    }
    int value = 0;
    std::from_chars(code.data(), code.data() + code.size(), value);
    // The reason phrase is not parsed; the whole line is kept as received.
    return {std::string(line), value};
}

std::optional<std::string_view> ReplyHead::Find(std::string_view name) const {
    for (const auto& field : fields) {
        if (EqualsIgnoringAsciiCase(field.name, name)) {
            // The first field with the name wins, whatever its case.
            return field.value;
        }
    }
    return std::nullopt;
}

bool ReplyHead::IsChunked() const {
    const auto encoding = Find("Transfer-Encoding");
    // The whole value must be "chunked": "gzip, chunked" is not chunked and is refused by
    // CheckTransferCoding.
    return encoding && EqualsIgnoringAsciiCase(*encoding, "chunked");
}

std::optional<std::int64_t> ReplyHead::ContentLength() const {
    for (const auto& field : fields) {
        if (EqualsIgnoringAsciiCase(field.name, "Content-Length")) {
            // Fields whose value does not parse are skipped, so a later valid Content-Length can
            // still give the length.
            if (const auto value = ParseInt64(field.value)) return value;
        }
    }
    return std::nullopt;
}

namespace {

void CheckTransferCoding(const ReplyHead& head) {
    const auto encoding = head.Find("Transfer-Encoding");
    if (encoding && !head.IsChunked() && !EqualsIgnoringAsciiCase(*encoding, "identity")) {
        // A body in any other coding would be kept still coded and look complete.
        throw FetchError("Unsupported transfer coding: \"" + Excerpt(*encoding) + "\"");
    }
}

void CheckLengthsAgree(const ReplyHead& head, std::int64_t length) {
    for (const auto& field : head.fields) {
        if (!EqualsIgnoringAsciiCase(field.name, "Content-Length")) continue;
        const auto value = ParseInt64(field.value);
        // Unparsable values are ignored here; two fields of 10 and 10 pass, 10 and 12 throw.
        if (value && *value != length) {
            throw FetchError("The reply declares two different lengths (Content-Length)");
        }
    }
}

}  // namespace

// The coding check comes first so an unsupported coding fails even when a length is given; chunked
// wins over any Content-Length, and a missing or negative length leaves the framing
// default-constructed.
BodyFraming DecideFraming(const ReplyHead& head) {
    CheckTransferCoding(head);
    if (head.IsChunked()) {
        return {BodyFraming::Kind::Chunked};
    }
    const auto length = head.ContentLength();
    if (!length) {
        return {};
    }
    CheckLengthsAgree(head, *length);
    if (*length < 0) {
        return {};
    }
    return {BodyFraming::Kind::ByLength, *length};
}

namespace {

// Collects the lines of one reply head out of `pending`, reading more as needed.
class ReplyHeadReader {
public:
    // `spentBytes`: the section bytes that earlier heads of the same reply took.
    ReplyHeadReader(ByteSource& source, std::string& pending, const HeaderLimits& limits, std::size_t spentBytes)
        : source_(source), pending_(pending), limits_(limits), spentBytes_(spentBytes) {}

    ReplyHead Read() {
        for (;;) {
            // searchFrom_ keeps each new block from rescanning bytes already known to hold no line
            // feed.
            const auto lineFeed = pending_.find('\n', searchFrom_);
            if (lineFeed == std::string::npos) {
                searchFrom_ = pending_.size();
                CheckUnfinishedLine();
                ReadMore();
                continue;
            }
            std::string_view line(pending_.data() + lineStart_, lineFeed - lineStart_);
            // A bare LF also ends a line; a CR is dropped only when it comes right before the LF.
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            // lineFeed + 1 is the number of pending bytes this head has used so far, added to the
            // earlier heads' bytes for the section limit.
            CheckLine(line.size(), lineFeed + 1);
            lineStart_ = searchFrom_ = lineFeed + 1;
            if (TakeLine(line)) {
                spentBytes_ += lineStart_;
                // Erasing only what this head used leaves any body bytes that came in the same
                // block at the front of `pending`.
                pending_.erase(0, lineStart_);
                return std::move(head_);
            }
        }
    }

    // The section bytes of the earlier heads and, once Read has returned, of this one.
    std::size_t SpentBytes() const { return spentBytes_; }

private:
    // True when `line` ends the head.
    bool TakeLine(std::string_view line) {
        // The first line of every head is the status line, so an empty line there is refused by
        // ParseStatusLine instead of ending the head.
        if (!haveStatus_) {
            head_.status = ParseStatusLine(line);
            haveStatus_ = true;
            return false;
        }
        if (line.empty()) {
            return true;
        }
        // Lines without a colon are dropped.
        if (auto field = ParseHeaderField(line)) {
            head_.fields.push_back(std::move(*field));
        }
        return false;
    }

    void CheckLine(std::size_t lineBytes, std::size_t sectionBytes) const {
        if (lineBytes > limits_.maxLineBytes) {
            throw FetchError("A reply header line is longer than " + DescribeSizeInKiB(limits_.maxLineBytes));
        }
        if (spentBytes_ + sectionBytes > limits_.maxSectionBytes) {
            throw FetchError("The reply headers are larger than " + DescribeSizeInKiB(limits_.maxSectionBytes));
        }
    }

    void CheckUnfinishedLine() const {
        // One byte more than the limit may be the CR of a line that is not too long.
        const std::size_t lineBytes = pending_.size() - lineStart_;
        // Example: with an 8192-byte line limit, 8193 bytes and no LF yet pass, since the last may
        // be the CR of an 8192-byte line.
        CheckLine(lineBytes > 0 ? lineBytes - 1 : 0, pending_.size());
    }

    void ReadMore() {
        char block[kReadBlockSize];
        const std::size_t received = source_.ReadSome(block, sizeof block);
        if (received > 0) {
            pending_.append(block, received);
            return;
        }
        // The connection ended before any byte of this head arrived.
        if (!haveStatus_ && lineStart_ == pending_.size()) {
            throw FetchError("The server closed the connection without sending a reply");
        }
        if (!haveStatus_) {
            // A partial status line with a bad version or code throws its own parse error here; a
            // valid one falls through to the message below.
            ParseStatusLine(std::string_view(pending_).substr(lineStart_));
        }
        throw FetchError("The server closed the connection in the middle of the reply headers");
    }

    ByteSource& source_;
    std::string& pending_;
    const HeaderLimits& limits_;
    std::size_t spentBytes_;
    ReplyHead head_;
    bool haveStatus_ = false;
    std::size_t lineStart_ = 0;
    std::size_t searchFrom_ = 0;
};

// 101 counts as final, so it is returned to the caller rather than skipped.
bool IsInterim(int status) { return status >= 100 && status <= 199 && status != 101; }

}  // namespace

ReplyHead ReadReplyHead(ByteSource& source, std::string& pending, const HeaderLimits& limits) {
    return ReplyHeadReader(source, pending, limits, 0).Read();
}

ReplyHead ReadFinalReplyHead(ByteSource& source, std::string& pending, const HeaderLimits& limits) {
    std::size_t spentBytes = 0;
    for (;;) {
        // A fresh reader per head restarts line tracking, while spentBytes carries the size of
        // earlier interim heads into the limit.
        ReplyHeadReader reader(source, pending, limits, spentBytes);
        ReplyHead head = reader.Read();
        if (!IsInterim(head.status.code)) {
            return head;
        }
        spentBytes = reader.SpentBytes();
    }
}

// Consumes input byte by byte through the size line, data, and CR LF states, appending data bytes
// to `data` and returning how many input bytes were used. Once the zero-size chunk is read it
// stops; bytes after that line are left unused for the caller.
std::size_t ChunkedDecoder::Decode(std::string_view input, std::string& data) {
    std::size_t used = 0;
    while (used < input.size() && state_ != State::Finished) {
        const char c = input[used];
        switch (state_) {
            case State::SizeLine:
                ++used;
                if (c == '\n') {
                    EndSizeLine();
                } else if (sizeLine_.size() >= kMaxSizeLineBytes) {
                    throw FetchError("A chunk size line is longer than " +
                                         std::to_string(kMaxSizeLineBytes) + " bytes");
                } else {
                    sizeLine_ += c;
                }
                break;
            case State::Data: {
                const std::size_t take =
                    static_cast<std::size_t>(std::min<std::uint64_t>(remaining_, input.size() - used));
                data.append(input.substr(used, take));
                used += take;
                remaining_ -= take;
                if (remaining_ == 0) state_ = State::DataCr;
                break;
            }
            // After data, CR LF or a bare LF is accepted; once a CR has been seen, only LF may
            // follow.
            case State::DataCr:
            case State::DataLf:
                ++used;
                if (c == '\n') {
                    state_ = State::SizeLine;
                } else if (c == '\r' && state_ == State::DataCr) {
                    state_ = State::DataLf;
                } else {
                    throw FetchError("Chunk line end missing");
                }
                break;
            case State::Finished:
                break;
        }
    }
    return used;
}

void ChunkedDecoder::EndSizeLine() {
    std::string_view line = sizeLine_;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::size_t digits = 0;
    std::uint64_t size = 0;
    while (digits < line.size() && HexDigitValue(line[digits]) >= 0) {
        // Checked before adding a digit, so no more than kMaxSizeDigits digits are ever
        // accumulated.
        if (digits == kMaxSizeDigits) {
            throw FetchError("A chunk size has more than " + std::to_string(kMaxSizeDigits) + " hex digits");
        }
        size = size * 16 + static_cast<std::uint64_t>(HexDigitValue(line[digits]));
        ++digits;
    }
    const std::string_view extension = Trim(line.substr(digits), IsSpaceOrTab);
    // Anything after the digits must be a ";" extension: "1a;name=x" gives 26, "1a x" is refused.
    if (digits == 0 || (!extension.empty() && extension.front() != ';')) {
        throw FetchError("Invalid chunk size: \"" + Excerpt(line) + "\"");
    }
    if (size > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        throw FetchError("A chunk size is out of range: \"" + Excerpt(line) + "\"");
    }
    sizeLine_.clear();
    remaining_ = size;
    // A zero size ends the body; the state stays Finished, so further calls take no input.
    state_ = size == 0 ? State::Finished : State::Data;
}

}  // namespace vorn
