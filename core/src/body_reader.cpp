/*
 * Reads one reply body as its framing delimits it. FromHead takes the body's share of the bytes
 * that came with the head, and ReadRest then reads blocks from the source until the body ends,
 * handing each piece to the sink. The chunked decoder and received_ carry state from the first
 * call into the second, so the two must run in that order.
 */
#include "body_reader.h"

#include <algorithm>

namespace vorn::detail {

std::string BodyReader::FromHead(std::string_view pending) {
    std::string body;
    switch (framing_.kind) {
        case BodyFraming::Kind::Chunked:
            decoder_.Decode(pending, body);
            break;
        case BodyFraming::Kind::ByLength:
            // Takes at most the declared length, so bytes beyond the body are dropped; for
            // example, length 100 with 300 pending bytes keeps 100.
            body = pending.substr(0, static_cast<std::size_t>(std::min<std::int64_t>(framing_.length, pending.size())));
            break;
        case BodyFraming::Kind::UntilClose:
            body = pending;
            break;
    }
    received_ = static_cast<std::int64_t>(body.size());
    return body;
}

void BodyReader::ReadRest(std::span<char> block, const BodySink& sink) {
    switch (framing_.kind) {
        case BodyFraming::Kind::Chunked:
            return ReadChunked(block, sink);
        case BodyFraming::Kind::ByLength:
            return ReadByLength(block, sink);
        case BodyFraming::Kind::UntilClose:
            return ReadUntilClose(block, sink);
    }
}

void BodyReader::ReadChunked(std::span<char> block, const BodySink& sink) {
    std::string data;
    while (!decoder_.Finished()) {
        const std::size_t received = source_.ReadSome(block.data(), block.size());
        if (received == 0) {
            throw FetchError("The connection closed before the end of the chunked data");
        }
        data.clear();
        decoder_.Decode(std::string_view(block.data(), received), data);
        sink(data);
    }
}

void BodyReader::ReadByLength(std::span<char> block, const BodySink& sink) {
    // Each read asks for no more than is still owed, so nothing past the body is consumed: length
    // 10000 after 3000 reads 4096, then 2904.
    while (received_ < framing_.length) {
        const auto wanted = static_cast<std::size_t>(std::min<std::int64_t>(framing_.length - received_, block.size()));
        const std::size_t received = source_.ReadSome(block.data(), wanted);
        if (received == 0) {
            throw FetchError("The connection closed after " + std::to_string(received_) + " of " +
                             std::to_string(framing_.length) + " bytes");
        }
        received_ += static_cast<std::int64_t>(received);
        sink(std::string_view(block.data(), received));
    }
}

void BodyReader::ReadUntilClose(std::span<char> block, const BodySink& sink) {
    // A closed connection is the normal end here, so ending early raises no error.
    while (const std::size_t received = source_.ReadSome(block.data(), block.size())) {
        sink(std::string_view(block.data(), received));
    }
}

}  // namespace vorn::detail
