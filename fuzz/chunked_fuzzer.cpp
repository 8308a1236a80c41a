#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "vorn/http_reply_parser.h"

namespace {

struct Decoded {
    std::string data;
    std::size_t used = 0;  // left at 0 after a fault, where it means nothing
    bool finished = false;
    std::string error;

    bool operator==(const Decoded&) const = default;
};

// Decodes `body` handed over in pieces of `pieceSize` bytes.
Decoded DecodeInPieces(std::string_view body, std::size_t pieceSize) {
    vorn::ChunkedDecoder decoder;
    Decoded result;
    try {
        for (std::size_t at = 0; at < body.size(); at += pieceSize) {
            const std::string_view piece = body.substr(at, pieceSize);
            const std::size_t used = decoder.Decode(piece, result.data);
            FUZZ_CHECK(used <= piece.size());
            FUZZ_CHECK(used == piece.size() || decoder.Finished());
            result.used += used;
        }
    } catch (const vorn::FetchError& error) {
        result.error = error.what();
        result.used = 0;
    }
    result.finished = decoder.Finished();
    return result;
}

}  // namespace

// However the body is cut into pieces, the decoder reads the same data and meets the same fault.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider provider(data, size);
    const std::size_t pieceSize = provider.ConsumeIntegralInRange<std::size_t>(1, 64);
    const std::string body = provider.ConsumeRemainingBytesAsString();

    const Decoded whole = DecodeInPieces(body, body.size() + 1);
    FUZZ_CHECK(whole.data.size() <= body.size());
    FUZZ_CHECK(whole.error.size() <= 160);
    FUZZ_CHECK(DecodeInPieces(body, pieceSize) == whole);
    FUZZ_CHECK(DecodeInPieces(body, 1) == whole);
    return 0;
}
