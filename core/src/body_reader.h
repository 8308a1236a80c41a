#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "vorn/http_reply_parser.h"

namespace vorn::detail {

// Receives the body of a reply, piece by piece, in the order it arrives.
using BodySink = std::function<void(std::string_view bytes)>;

// Reads one reply body as its framing delimits it: first the bytes that came with the head,
// then blocks from the source. Chunked bodies are decoded on the way.
class BodyReader {
public:
    BodyReader(ByteSource& source, BodyFraming framing) : source_(source), framing_(framing) {}

    // The body among `pending`, the bytes that followed the head. Called once, before ReadRest.
    std::string FromHead(std::string_view pending);
    // Reads the rest of the body in blocks of at most `block.size()` bytes and hands each
    // block's body bytes to `sink`. Throws FetchError when the connection ends too early.
    void ReadRest(std::span<char> block, const BodySink& sink);

private:
    void ReadChunked(std::span<char> block, const BodySink& sink);
    void ReadByLength(std::span<char> block, const BodySink& sink);
    void ReadUntilClose(std::span<char> block, const BodySink& sink);

    ByteSource& source_;
    BodyFraming framing_;
    ChunkedDecoder decoder_;
    std::int64_t received_ = 0;  // body bytes so far, for a declared length
};

}  // namespace vorn::detail
