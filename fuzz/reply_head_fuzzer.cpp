#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "split_byte_source.h"
#include "vorn/http_reply_parser.h"

namespace {

struct Reply {
    std::optional<vorn::ReplyHead> head;
    std::string body;  // what follows the head, as the clients go on to read it
};

// Reads a reply head as both clients do, interim answers included, and what follows it.
Reply ReadReply(std::string_view stream, std::size_t pieceSize, const vorn::HeaderLimits& limits) {
    vorn::test::SplitByteSource source(std::string(stream), pieceSize);
    std::string pending;
    Reply reply;
    try {
        reply.head = vorn::ReadFinalReplyHead(source, pending, limits);
    } catch (const vorn::FetchError& error) {
        FUZZ_CHECK(std::string_view(error.what()).size() <= 160);
        reply.head.reset();
        return reply;
    }
    reply.body = pending + std::string(source.Rest());
    return reply;
}

bool SameHead(const vorn::ReplyHead& a, const vorn::ReplyHead& b) {
    if (a.status.text != b.status.text || a.status.code != b.status.code || a.fields.size() != b.fields.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.fields.size(); ++i) {
        if (a.fields[i].name != b.fields[i].name || a.fields[i].value != b.fields[i].value) return false;
    }
    return true;
}

// The framing both clients read from a head: chunked, or a declared length that may be refused.
void ReadFraming(const vorn::ReplyHead& head, std::string_view body) {
    vorn::BodyFraming framing;
    try {
        framing = vorn::DecideFraming(head);
    } catch (const vorn::FetchError&) {
        return;  // a transfer coding or lengths the clients refuse
    }
    FUZZ_CHECK(framing.kind != vorn::BodyFraming::Kind::ByLength || framing.length >= 0);
    if (framing.kind == vorn::BodyFraming::Kind::Chunked) {
        vorn::ChunkedDecoder decoder;
        std::string data;
        try {
            FUZZ_CHECK(decoder.Decode(body, data) <= body.size());
        } catch (const vorn::FetchError&) {
        }
    }
}

}  // namespace

// A slow server and a fast one sending the same bytes give the same head, or both fail.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider provider(data, size);
    const std::size_t pieceSize = provider.ConsumeIntegralInRange<std::size_t>(1, 64);
    vorn::HeaderLimits limits;
    limits.maxLineBytes = provider.ConsumeIntegralInRange<std::size_t>(1, 512);
    limits.maxSectionBytes = provider.ConsumeIntegralInRange<std::size_t>(1, 2048);
    const std::string stream = provider.ConsumeRemainingBytesAsString();

    const Reply fast = ReadReply(stream, vorn::kReadBlockSize, limits);
    const Reply slow = ReadReply(stream, pieceSize, limits);
    FUZZ_CHECK(fast.head.has_value() == slow.head.has_value());
    if (!fast.head) return 0;
    FUZZ_CHECK(SameHead(*fast.head, *slow.head));
    FUZZ_CHECK(fast.body == slow.body);
    // The interim heads and the final one took no more than one head may.
    FUZZ_CHECK(stream.size() - fast.body.size() <= limits.maxSectionBytes);
    for (const auto& field : fast.head->fields) {
        FUZZ_CHECK(field.name.find('\n') == std::string::npos && field.value.find('\n') == std::string::npos);
        FUZZ_CHECK(field.name.size() <= limits.maxLineBytes);
    }
    ReadFraming(*fast.head, fast.body);
    return 0;
}
