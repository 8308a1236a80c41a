#include "vorn/http_reply_parser.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <tuple>

#include "split_byte_source.h"

namespace vorn {
namespace {

using test::SplitByteSource;
using testing::ThrowsMessage;

TEST(ParseStatusLine, KeepsTheLineAndReadsTheCode) {
    const std::pair<std::string, int> cases[] = {
        {"HTTP/1.1 200 OK", 200},
        {"http/1.0 404 Not Found", 404},
        {"HTTP/1.1  301  Moved  Permanently  ", 301},
        {"HTTP/2 204", 204},
    };
    for (const auto& [line, code] : cases) {
        const StatusLine status = ParseStatusLine(line);
        EXPECT_EQ(status.text, line);
        EXPECT_EQ(status.code, code) << line;
    }
}

TEST(ParseStatusLine, NamesTheWordThatIsWrong) {
    const std::pair<std::string, std::string> cases[] = {
        {"", "Invalid protocol version in response: \"\""},
        {"ICY 200 OK", "Invalid protocol version in response: \"ICY\""},
        {"xhttp/1.1 200 OK", "Invalid protocol version in response: \"XHTTP/1.1\""},
        {" HTTP/1.1 200 OK", "Invalid protocol version in response: \"\""},
        {"HTTP/1.1 OK 200", "Invalid response status code: OK"},
        {"HTTP/1.1", "Invalid response status code: "},
        {"HTTP/1.1 -200 OK", "Invalid response status code: -200"},
        {"HTTP/1.1 2000000000 OK", "Invalid response status code: 2000000000"},
    };
    for (const auto& [line, message] : cases) {
        EXPECT_THAT([&line = line] { ParseStatusLine(line); }, ThrowsMessage<FetchError>(message)) << line;
    }
}

TEST(ReadReplyHead, ReadsFieldsAndLeavesTheBodyPending) {
    const std::string reply =
        "HTTP/1.1 200 OK\r\n"
        "Content-Type:  text/html; charset=utf-8 \r\n"
        "not a field\r\n"
        "content-length: 4\n"
        "X-Empty:\r\n"
        "\r\n"
        "body";
    for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, kReadBlockSize}) {
        SplitByteSource source(reply, piece);
        std::string pending;
        const ReplyHead head = ReadReplyHead(source, pending);
        EXPECT_EQ(head.status.text, "HTTP/1.1 200 OK");
        ASSERT_EQ(head.fields.size(), 3u);
        EXPECT_EQ(head.Find("CONTENT-TYPE").value_or("?"), "text/html; charset=utf-8");
        EXPECT_EQ(head.Find("X-Empty").value_or("?"), "");
        EXPECT_FALSE(head.Find("Location").has_value());
        EXPECT_EQ(head.ContentLength(), 4);
        EXPECT_TRUE(std::string("body").starts_with(pending));
    }
}

TEST(ReadReplyHead, StartsWithBytesAlreadyPending) {
    std::string pending = "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\n\r\nrest";
    SplitByteSource nothingMore("");
    EXPECT_EQ(ReadReplyHead(nothingMore, pending).status.code, 100);
    EXPECT_EQ(ReadReplyHead(nothingMore, pending).status.code, 200);
    EXPECT_EQ(pending, "rest");
}

ReplyHead HeadWithFields(const std::string& fields) {
    SplitByteSource source("HTTP/1.1 200 OK\r\n" + fields + "\r\n");
    std::string pending;
    return ReadReplyHead(source, pending);
}

TEST(ReplyHead, ContentLengthIsTheFirstValidNumber) {
    EXPECT_EQ(HeadWithFields("").ContentLength(), std::nullopt);
    EXPECT_EQ(HeadWithFields("Content-Length: abc\r\nContent-Length: 12\r\n").ContentLength(), 12);
    EXPECT_EQ(HeadWithFields("Content-Length: +7\r\nContent-Length: 7\r\n").ContentLength(), 7);
    EXPECT_EQ(HeadWithFields("Content-Length: -5\r\n").ContentLength(), -5);
    EXPECT_EQ(HeadWithFields("Content-Length: 99999999999999999999\r\n").ContentLength(), std::nullopt);
    EXPECT_EQ(HeadWithFields("Content-Length: 5\r\nContent-Length: 6\r\n").ContentLength(), 5);
}

TEST(ReplyHead, ChunkedOnlyWhenTheFirstTransferEncodingSaysSo) {
    EXPECT_TRUE(HeadWithFields("Transfer-Encoding: Chunked\r\n").IsChunked());
    EXPECT_TRUE(HeadWithFields("transfer-encoding:chunked \r\nContent-Length: 3\r\n").IsChunked());
    EXPECT_FALSE(HeadWithFields("Transfer-Encoding: identity\r\n").IsChunked());
    EXPECT_FALSE(HeadWithFields("").IsChunked());
    EXPECT_FALSE(HeadWithFields("Transfer-Encoding: gzip, chunked\r\n").IsChunked());
}

TEST(DecideFraming, ChunkedFirstThenTheDeclaredLengthThenUntilClose) {
    using Kind = BodyFraming::Kind;
    const std::tuple<const char*, Kind, std::int64_t> cases[] = {
        {"Transfer-Encoding: chunked\r\nContent-Length: 3\r\n", Kind::Chunked, -1},
        {"Transfer-Encoding: chunked\r\nContent-Length: 3\r\nContent-Length: 4\r\n", Kind::Chunked, -1},
        {"Transfer-Encoding: identity\r\nContent-Length: 3\r\n", Kind::ByLength, 3},
        {"Content-Length: 0\r\n", Kind::ByLength, 0},
        {"Content-Length: 7\r\nContent-Length: +7\r\nContent-Length: abc\r\n", Kind::ByLength, 7},
        {"Content-Length: -5\r\n", Kind::UntilClose, -1},
        {"Content-Length: nonsense\r\n", Kind::UntilClose, -1},
        {"", Kind::UntilClose, -1},
    };
    for (const auto& [fields, kind, length] : cases) {
        const BodyFraming framing = DecideFraming(HeadWithFields(fields));
        EXPECT_EQ(framing.kind, kind) << fields;
        EXPECT_EQ(framing.length, length) << fields;
    }
}

TEST(DecideFraming, RefusesOtherTransferCodingsAndDisagreeingLengths) {
    const std::pair<const char*, const char*> cases[] = {
        {"Transfer-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n", "Unsupported transfer coding: \"gzip\""},
        {"Transfer-Encoding: gzip, chunked\r\n", "Unsupported transfer coding: \"gzip, chunked\""},
        {"Content-Length: 5\r\nContent-Length: 6\r\n", "The reply declares two different lengths (Content-Length)"},
        {"Content-Length: 5\r\nContent-Length: x\r\nContent-Length: 6\r\n",
         "The reply declares two different lengths (Content-Length)"},
    };
    for (const auto& [fields, message] : cases) {
        EXPECT_THAT([&fields = fields] { DecideFraming(HeadWithFields(fields)); }, ThrowsMessage<FetchError>(message))
            << fields;
    }
}

TEST(ReadReplyHead, CapsHeaderLinesAndTheWholeSection) {
    const HeaderLimits limits;
    ASSERT_EQ(limits.maxLineBytes, 100u * 1024);
    ASSERT_EQ(limits.maxSectionBytes, 300u * 1024);
    const std::string status = "HTTP/1.1 200 OK\r\n";
    const auto field = [](std::size_t lineBytes) { return "X: " + std::string(lineBytes - 3, 'a') + "\r\n"; };
    const auto lineTooLong = ThrowsMessage<FetchError>("A reply header line is longer than 100 KiB");
    const auto sectionTooLarge = ThrowsMessage<FetchError>("The reply headers are larger than 300 KiB");

    // Reading a head from `bytes`, followed by endless `filler` bytes when one is given.
    const auto reading = [&limits](const std::string& bytes, std::optional<char> filler = {}) {
        return [&limits, bytes, filler] {
            SplitByteSource source(bytes, kReadBlockSize, filler);
            std::string pending;
            ReadReplyHead(source, pending, limits);
        };
    };
    EXPECT_NO_THROW(reading(status + field(limits.maxLineBytes) + "\r\n")());
    EXPECT_THAT(reading(status + field(limits.maxLineBytes + 1) + "\r\n"), lineTooLong);
    EXPECT_THAT(reading(std::string(limits.maxLineBytes + 1, 'H') + "\r\n"), lineTooLong);
    EXPECT_THAT(reading(status + "X: ", 'a'), lineTooLong);            // a line that never ends
    EXPECT_NO_THROW(reading(status, '\n')());                          // an empty line ends the head
    EXPECT_THAT(reading(status + field(90 * 1024) + field(90 * 1024) + field(90 * 1024) + field(40 * 1024)),
                sectionTooLarge);
    std::string manyLines;
    for (int i = 0; i < 60'000; ++i) manyLines += "X: y\r\n";
    EXPECT_THAT(reading(status + manyLines), sectionTooLarge);         // lines that never end
}

// A head of exactly `bytes` bytes: the status line, one field and the empty line.
std::string HeadOfSize(const std::string& statusLine, std::size_t bytes) {
    const std::size_t fillerBytes = bytes - statusLine.size() - std::string("\r\nX: \r\n\r\n").size();
    return statusLine + "\r\nX: " + std::string(fillerBytes, 'x') + "\r\n\r\n";
}

struct InterimCase {
    std::string name;
    std::vector<std::size_t> interimBytes;  // the size of each interim head, in order
    std::size_t finalBytes;
    bool fits;
};

TEST(ReadFinalReplyHead, InterimHeadsShareTheBudgetOfOneHead) {
    constexpr std::size_t kThird = 100 * 1024;
    const InterimCase cases[] = {
        {"interim and final heads fill it", {kThird, kThird}, kThird, true},
        {"the final head takes one byte more", {kThird, kThird}, kThird + 1, false},
        {"an interim head takes one byte more", {kThird + 1, kThird}, kThird, false},
        {"interim heads alone fill it", {kThird, kThird, kThird}, 24, false},
    };
    for (const auto& c : cases) {
        std::string reply;
        for (const std::size_t bytes : c.interimBytes) reply += HeadOfSize("HTTP/1.1 103 Early Hints", bytes);
        reply += HeadOfSize("HTTP/1.1 200 OK", c.finalBytes) + "body";
        // Pieces of 7 bytes end past the head and bring body bytes along, which are not head.
        for (const std::size_t piece : {std::size_t{7}, kReadBlockSize}) {
            if (!c.fits) {
                const auto reading = [&reply, piece] {
                    SplitByteSource source(reply, piece);
                    std::string pending;
                    ReadFinalReplyHead(source, pending);
                };
                EXPECT_THAT(reading, ThrowsMessage<FetchError>("The reply headers are larger than 300 KiB")) << c.name;
                continue;
            }
            SplitByteSource source(reply, piece);
            std::string pending;
            const ReplyHead head = ReadFinalReplyHead(source, pending);
            EXPECT_EQ(head.status.code, 200) << c.name;
            EXPECT_EQ(head.fields.size(), 1u) << c.name << ": the interim heads' fields are dropped";
            EXPECT_EQ(pending + std::string(source.Rest()), "body") << c.name;
        }
    }
}

TEST(ReadReplyHead, ReportsAConnectionThatEndsEarly) {
    const std::pair<std::string, std::string> cases[] = {
        {"", "The server closed the connection without sending a reply"},
        {"HTTP/1.1 200 OK", "The server closed the connection in the middle of the reply headers"},
        {"HTTP/1.1 200 OK\r\nContent-Length: 3\r\n", "The server closed the connection in the middle of the reply headers"},
        {"garbage", "Invalid protocol version in response: \"GARBAGE\""},
    };
    for (const auto& [bytes, message] : cases) {
        EXPECT_THAT(
            [&bytes = bytes] {
                SplitByteSource source(bytes);
                std::string pending;
                ReadReplyHead(source, pending);
            },
            ThrowsMessage<FetchError>(message))
            << bytes;
    }
}

struct ChunkedCase {
    std::string body;
    std::string data;
    std::size_t used;
    bool finished;
};

TEST(ChunkedDecoder, DecodesWholeOrByteByByte) {
    const ChunkedCase cases[] = {
        {"3\r\nabc\r\n0\r\n\r\n", "abc", 8 + 3, true},
        {"5;name=value\r\nhello\r\n1 ; x\r\n!\r\n0\r\nTrailer: t\r\n\r\n", "hello!", 14 + 7 + 7 + 3 + 3, true},
        {"A\n0123456789\n0\nafter", "0123456789", 2 + 11 + 2, true},
        {"0000000000000003\r\nabc\r\n0\r\n", "abc", 18 + 5 + 3, true},
        {"4\r\nab", "ab", 5, false},
        {"", "", 0, false},
    };
    for (const auto& c : cases) {
        ChunkedDecoder whole;
        std::string data;
        EXPECT_EQ(whole.Decode(c.body, data), c.used) << c.body;
        EXPECT_EQ(data, c.data) << c.body;
        EXPECT_EQ(whole.Finished(), c.finished) << c.body;

        ChunkedDecoder byByte;
        std::string pieces;
        std::size_t used = 0;
        for (const char byte : c.body) used += byByte.Decode(std::string_view(&byte, 1), pieces);
        EXPECT_EQ(pieces, c.data) << c.body;
        EXPECT_EQ(used, c.used) << c.body;
    }
}

TEST(ChunkedDecoder, RefusesMalformedChunks) {
    const std::pair<std::string, std::string> cases[] = {
        {"3\r\nabcX\r\n", "Chunk line end missing"},
        {"3\r\nabc\rX", "Chunk line end missing"},
        {"zz\r\n", "Invalid chunk size: \"zz\""},
        {"\r\n", "Invalid chunk size: \"\""},
        {"-1\r\n", "Invalid chunk size: \"-1\""},
        {"3x\r\nabc\r\n", "Invalid chunk size: \"3x\""},
        {"00000000000000003\r\n", "A chunk size has more than 16 hex digits"},
        {"8000000000000000\r\n", "A chunk size is out of range: \"8000000000000000\""},
        {"1;" + std::string(5000, 'e'), "A chunk size line is longer than 4096 bytes"},
    };
    for (const auto& [body, message] : cases) {
        EXPECT_THAT(
            [&body = body] {
                ChunkedDecoder decoder;
                std::string data;
                decoder.Decode(body, data);
            },
            ThrowsMessage<FetchError>(message))
            << body;
    }
}

}  // namespace
}  // namespace vorn
