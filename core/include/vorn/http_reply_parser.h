#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vorn/fetch_error.h"

namespace vorn {

// The block in which a reply head is read, and the download's body.
constexpr std::size_t kReadBlockSize = 4096;

struct HeaderLimits {
    std::size_t maxLineBytes = 100 * 1024;     // one line, without its line break
    // Status line and header lines, line breaks included; with ReadFinalReplyHead, those of the
    // interim heads too.
    std::size_t maxSectionBytes = 300 * 1024;
};

struct StatusLine {
    std::string text;  // exactly as sent, without the line break
    int code = 0;
};

// The first word, upper-cased, must begin with "HTTP/" and the second must be a decimal number.
StatusLine ParseStatusLine(std::string_view line);

struct HeaderField {
    std::string name;
    std::string value;  // without the blanks around it
};

struct ReplyHead {
    StatusLine status;
    std::vector<HeaderField> fields;

    // The value of the first field of that name, compared without regard to case.
    std::optional<std::string_view> Find(std::string_view name) const;
    // The first Transfer-Encoding field says "chunked".
    bool IsChunked() const;
    // The first Content-Length whose value reads as a signed 64-bit decimal number; none when no
    // field does.
    std::optional<std::int64_t> ContentLength() const;
};

// How the body of a reply is delimited.
struct BodyFraming {
    enum class Kind { Chunked, ByLength, UntilClose };

    Kind kind = Kind::UntilClose;
    std::int64_t length = -1;  // the declared length, for ByLength
};

// Chunked when the reply says so; otherwise by its declared length, and until the connection
// closes when it declares none or a negative one. Throws FetchError for a transfer coding other
// than "chunked" or "identity", which this client cannot undo, and for two Content-Length
// fields that disagree.
BodyFraming DecideFraming(const ReplyHead& head);

// Where reply bytes come from: a socket, or a string in tests and fuzzing.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Reads at most `capacity` bytes; returns 0 once the stream has ended.
    virtual std::size_t ReadSome(char* buffer, std::size_t capacity) = 0;
};

// Reads one status line and its header lines, up to the empty line. Lines end with LF, an
// optional CR before it is dropped. `pending` holds bytes already received and not yet used;
// on return it holds the bytes that followed the head. Reads blocks of kReadBlockSize bytes.
// Throws FetchError, saying what is wrong, for a reply that cannot be read.
ReplyHead ReadReplyHead(ByteSource& source, std::string& pending, const HeaderLimits& limits = {});

// Reads reply heads as ReadReplyHead does until one is final, and returns that one: interim
// answers (1xx other than 101) are passed over, their fields dropped. All the heads of the
// reply share one limits.maxSectionBytes, so that interim answers without end fail as an
// oversized head does.
ReplyHead ReadFinalReplyHead(ByteSource& source, std::string& pending, const HeaderLimits& limits = {});

// Decodes a chunked body as it arrives, block by block. The size line may carry extensions
// after ";"; trailer lines after the last chunk are not read.
class ChunkedDecoder {
public:
    static constexpr std::size_t kMaxSizeDigits = 16;
    static constexpr std::size_t kMaxSizeLineBytes = 4096;

    // Appends the chunk data found in `input` to `data` and returns how many bytes of `input`
    // belong to the body: all of them, unless the last chunk ends inside `input`.
    std::size_t Decode(std::string_view input, std::string& data);
    // The chunk of size 0 has been read.
    bool Finished() const { return state_ == State::Finished; }

private:
    enum class State { SizeLine, Data, DataCr, DataLf, Finished };

    void EndSizeLine();

    State state_ = State::SizeLine;
    std::string sizeLine_;
    std::uint64_t remaining_ = 0;
};

}  // namespace vorn
