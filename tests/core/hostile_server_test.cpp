// Servers that misbehave, each met by both clients: the page fetch and the file transfer.
// Every scenario ends with a clear message or a correct result, and a failed transfer leaves
// the folder exactly as it was.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include "file_size_limit.h"
#include "scripted_server.h"
#include "temp_dir.h"
#include "vorn/download_client.h"
#include "vorn/page_client.h"

namespace vorn {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;
using test::Answer;
using test::HeadThenBody;
using test::ScriptedServer;
using Connection = ScriptedServer::Connection;

// Idle limit for both clients: the page client's idleTimeout and the second value given to
// DownloadClient. kSilent quotes it as 300 milliseconds, and every stalling script pauses 10 s, so
// the client gives up first.
constexpr auto kIdle = 300ms;
// Total limit for the page fetch only. In AByteNowAndThen, 20 bytes at 50 ms each take about 1,000
// ms, past 800 ms, while no single 50 ms gap reaches kIdle, so the transfer still finishes.
constexpr auto kPageTotal = 800ms;
// 64 × 1024 = 65,536, the number kPageTooLarge quotes; BodyNeverEnds sends 64 × 16,384 = 1,048,576
// bytes, far past it.
constexpr std::uint64_t kPageCap = 64 * 1024;
// Written into the target before each transfer, so a failed one can be shown to leave the old file
// as it was.
const std::string kOld = "old content";

// ---- Outcomes, as a person would read them --------------------------------------------

std::string Page(std::string text) { return "page: " + text; }
// Each outcome carries its own prefix, so a failed page never equals a status refusal or an
// arrived page, and the transfer checks look for the "transfer fails" prefix to tell a failure
// from a save.
std::string PageFails(std::string message) { return "page fails: " + message; }
std::string StatusFails(std::string statusLine) { return "page refused: " + statusLine; }
std::string Saved(std::string content) { return "saved: " + content; }
std::string TransferFails(std::string message) { return "transfer fails: " + message; }

// Turns every page fetch into one outcome string: the page text, a status refusal or a fetch
// failure. HttpStatusError is caught first so it gets its own prefix; exceptions of any other type
// escape and fail the test.
std::string FetchPage(const std::string& link) {
    PageClientLimits limits;
    limits.connectTimeout = 2s;
    limits.idleTimeout = kIdle;
    limits.totalTimeout = kPageTotal;
    limits.maxBodyBytes = kPageCap;
    try {
        return Page(PageClient(limits).Get(link));
    } catch (const HttpStatusError& error) {
        return StatusFails(error.what());
    } catch (const FetchError& error) {
        return PageFails(error.what());
    }
}

// ---- Scripts ---------------------------------------------------------------------------

// Sends `reply` and then keeps the connection open without a word.
ScriptedServer::Handler AnswerThenStall(std::string reply) {
    // Captures reply by value, so the handler keeps its own copy after this function returns.
    return [reply](Connection& connection) {
        connection.send(reply);
        // Ten seconds is far beyond kIdle, so the client's idle limit ends the exchange, not the
        // server.
        connection.pause(10s);
    };
}

// `head`, then `piece` over and over, `times` times in all, then silence: as good as endless
// for a client that gives up long before.
ScriptedServer::Handler Endless(std::string head, std::string piece, int times) {
    return [head, piece, times](Connection& connection) {
        connection.send(head);
        // Sizes as used: StatusLineNeverEnds sends 25 × 8,192 = 204,800 bytes on one line, past
        // the 100 KiB line limit; HeaderLinesNeverEnd sends 400 lines of 1,011 bytes, 404,400 in
        // all, past the 300 KiB head limit; ChunkSizeLineNeverEnds sends 16 × 1,024 = 16,384
        // bytes, past 4,096.
        for (int i = 0; i < times; ++i) connection.send(piece);
        connection.pause(10s);
    };
}

// `head`, then the bytes of `body` one at a time with a pause before each.
ScriptedServer::Handler Trickle(std::string head, std::string body, std::chrono::milliseconds gap) {
    return [head, body, gap](Connection& connection) {
        connection.send(head);
        // The pause comes before every byte, the first included, so each gap stays at 50 ms while
        // the 20 gaps together pass kPageTotal.
        for (char byte : body) {
            connection.pause(gap);
            connection.send(std::string(1, byte));
        }
    };
}

// Sends reply, waits 100 ms, then resets the connection; with an empty reply the client meets the
// reset before any answer, with a partial body it meets it mid-body, and kReadError is expected
// both ways.
ScriptedServer::Handler ResetAfter(std::string reply) {
    return [reply](Connection& connection) {
        connection.send(reply);
        connection.pause(100ms);
        connection.reset();
    };
}

// Only the status line, with no blank line after it, so cases append their own header lines and
// the end of the head.
const std::string kOk = "HTTP/1.1 200 OK\r\n";
const std::string kChunked = kOk + "Transfer-Encoding: chunked\r\n\r\n";

// Each interim answer is 25 bytes: 12,000 of them make 300,000 bytes and a batch of 1,000 makes
// 25,000.
std::string InterimAnswers(int count) {
    std::string answers;
    for (int i = 0; i < count; ++i) answers += "HTTP/1.1 100 Continue\r\n\r\n";
    return answers;
}

// Interim answers, a thousand at a time, until the client goes or `batches` have gone out: a
// megabyte, as good as endless for a client that counts them against its 300 KiB of head.
ScriptedServer::Handler InterimAnswersUntilTheClientGoes(int batches = 40) {
    return [batches](Connection& connection) {
        const std::string batch = InterimAnswers(1000);
        for (int i = 0; i < batches; ++i) {
            // send reports false once the client has gone, and the handler stops there rather than
            // writing the rest of the 40 × 25,000 = 1,000,000 bytes.
            if (!connection.send(batch)) return;
        }
    };
}

// Interim answers and then a final head that end exactly where a head may end, 300 KiB on,
// followed by `body`.
std::string InterimAnswersFillingTheHead(const std::string& body) {
    const std::string interim = InterimAnswers(12'000);  // 300,000 bytes
    const std::string finalHead = kOk + "Content-Length: " + std::to_string(body.size()) + "\r\n";
    // For body "abc": kOk is 17 bytes and finalHead 36, so padding = 307,200 − 300,000 − 36 − 7 =
    // 7,157 and the whole head, interim answers counted, comes to 307,200 bytes, exactly 300 KiB.
    const std::size_t padding = 300 * 1024 - interim.size() - finalHead.size() - 7;  // "X: " and two line breaks
    return interim + finalHead + "X: " + std::string(padding, 'p') + "\r\n\r\n" + body;
}

// ---- The table -------------------------------------------------------------------------

struct HostileCase {
    // Also the test's name through the generator at the instantiation, so it must be unique and
    // made of letters, digits and underscores only.
    std::string name;
    ScriptedServer::Handler handler;
    std::string page;      // what the page fetch gives
    std::string transfer;  // what the transfer gives
};

// Lets gtest print a case by its name instead of the raw bytes of its fields.
void PrintTo(const HostileCase& hostile, std::ostream* out) { *out << hostile.name; }

// Messages the clients must give word for word; the numbers in them follow the limits above: 300
// milliseconds is kIdle, 65536 is kPageCap.
const std::string kNoReply = "The server closed the connection without sending a reply";
const std::string kSilent = "No data received from the server for 300 milliseconds";
const std::string kReadError = "Error reading data from socket";
const std::string kChunksCut = "The connection closed before the end of the chunked data";
const std::string kPageTooLarge = "The page is larger than 65536 bytes";
const std::string kLineTooLong = "A reply header line is longer than 100 KiB";
const std::string kHeadTooLarge = "The reply headers are larger than 300 KiB";

// 5,000 bytes of 0xFE with no line end until the blank line; both clients are expected to quote
// only the first 64 of them, followed by "...".
const std::string kGarbage(5000, '\xFE');

// The two clients part ways on some cases: a 301 or 401 is refused by the page fetch with its
// status line but by the transfer as an unexpected code, a 101 gives an empty page yet fails the
// transfer, and for an endless body or a slow trickle the page meets its size cap or total limit
// while the transfer meets the idle limit or finishes.
std::vector<HostileCase> HostileCases() {
    return {
        // The status line.
        {"EmptyReply", Answer(""), PageFails(kNoReply), TransferFails(kNoReply)},
        {"NoStatusLine", Answer("Content-Length: 3\r\n\r\nabc"),
         PageFails("Invalid protocol version in response: \"CONTENT-LENGTH:\""),
         TransferFails("Invalid protocol version in response: \"CONTENT-LENGTH:\"")},
        {"GarbageStatusLine", Answer(kGarbage + "\r\n\r\n"),
         PageFails("Invalid protocol version in response: \"" + kGarbage.substr(0, 64) + "...\""),
         TransferFails("Invalid protocol version in response: \"" + kGarbage.substr(0, 64) + "...\"")},
        {"StatusNotANumber", Answer("HTTP/1.1 2OO OK\r\n\r\n"), PageFails("Invalid response status code: 2OO"),
         TransferFails("Invalid response status code: 2OO")},
        {"StatusOfThirteenDigits", Answer("HTTP/1.1 2000000000000 OK\r\n\r\n"),
         PageFails("Invalid response status code: 2000000000000"),
         TransferFails("Invalid response status code: 2000000000000")},
        {"StatusLineNeverEnds", Endless("HTTP/1.1 200 ", std::string(8192, 'x'), 25), PageFails(kLineTooLong),
         TransferFails(kLineTooLong)},

        // Status codes.
        {"MovedWithLocation", Answer(ScriptedServer::Reply(301, "Moved Permanently", "", {{"Location", "/other"}})),
         StatusFails("HTTP/1.1 301 Moved Permanently"), TransferFails("Unexpected response status code: 301")},
        {"Challenge", Answer(ScriptedServer::Reply(401, "Unauthorized", "", {{"WWW-Authenticate", "Basic realm=\"x\""}})),
         StatusFails("HTTP/1.1 401 Unauthorized"), TransferFails("Unexpected response status code: 401")},
        {"InterimAnswersFirst",
         Answer("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 102 Processing\r\nX: y\r\n\r\n" +
                ScriptedServer::Reply(200, "OK", "abc")),
         Page("abc"), Saved("abc")},
        {"ThousandsOfInterimAnswers", Answer(InterimAnswers(5000) + ScriptedServer::Reply(200, "OK", "abc")),
         Page("abc"), Saved("abc")},
        {"InterimAnswersFillTheHead", Answer(InterimAnswersFillingTheHead("abc")), Page("abc"), Saved("abc")},
        {"InterimAnswersNeverEnd", InterimAnswersUntilTheClientGoes(), PageFails(kHeadTooLarge),
         TransferFails(kHeadTooLarge)},
        {"SwitchingProtocols", Answer("HTTP/1.1 101 Switching Protocols\r\n\r\nxyz"), Page(""),
         TransferFails("Unexpected response status code: 101")},

        // Header lines.
        {"NulAndHighBytesInHeaders",
         Answer("HTTP/1.1 200 \xC3\x89t\xC3\xA9\0\r\nX-Bin: a\0b\xFF\xFE\r\n\xFF\xFE: \x80\r\nno colon\0\r\n"
                "Content-Length: 3\r\n\r\nabc\0"s),
         Page("abc"), Saved("abc")},
        {"LineFeedsOnly", Answer("HTTP/1.1 200 OK\nContent-Length: 3\n\nabc"), Page("abc"), Saved("abc")},
        {"HeaderLineNeverEnds", Endless(kOk + "X-Endless: ", std::string(8192, 'a'), 25), PageFails(kLineTooLong),
         TransferFails(kLineTooLong)},
        {"HeaderLinesNeverEnd", Endless(kOk, "X-Again: " + std::string(1000, 'h') + "\r\n", 400),
         PageFails(kHeadTooLarge), TransferFails(kHeadTooLarge)},
        {"HeadCutOff", AnswerThenStall(kOk + "Content-"), PageFails(kSilent), TransferFails(kSilent)},

        // Declared lengths.
        {"ShortBody", Answer(kOk + "Content-Length: 10\r\n\r\nabc"),
         PageFails("The connection closed after 3 of 10 bytes"),
         TransferFails("The connection closed after 3 of 10 bytes")},
        {"LengthsDisagree", Answer(kOk + "Content-Length: 3\r\nContent-Length: 4\r\n\r\nabcd"),
         PageFails("The reply declares two different lengths (Content-Length)"),
         TransferFails("The reply declares two different lengths (Content-Length)")},
        {"LengthsAgree", Answer(kOk + "Content-Length: 3\r\ncontent-length:  +3 \r\n\r\nabcd"), Page("abc"),
         Saved("abc")},
        {"NegativeLength", HeadThenBody(kOk + "Content-Length: -5\r\n\r\n", "abc", 50ms), Page("abc"), Saved("abc")},
        {"LengthNotANumber", Answer(kOk + "Content-Length: 3 bytes\r\n\r\nabcdef"), Page("abcdef"),
         Saved("abcdef")},
        {"LengthBeyondSixtyFourBits", Answer(kOk + "Content-Length: 99999999999999999999\r\n\r\nabc"), Page("abc"),
         Saved("abc")},
        {"LargestLengthShortBody", Answer(kOk + "Content-Length: 9223372036854775807\r\n\r\nabc"),
         PageFails(kPageTooLarge), TransferFails("The connection closed after 3 of 9223372036854775807 bytes")},
        {"BodyNeverEnds", Endless(kOk + "\r\n", std::string(16384, 'b'), 64), PageFails(kPageTooLarge),
         TransferFails(kSilent)},

        // Chunked bodies.
        {"ChunkedWithLength", Answer(kOk + "Content-Length: 100\r\nTransfer-Encoding: Chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n"),
         Page("abc"), Saved("abc")},
        {"NoLastChunk", Answer(kChunked + "3\r\nabc\r\n"), PageFails(kChunksCut), TransferFails(kChunksCut)},
        {"CompressedTransferCoding", Answer(kOk + "Transfer-Encoding: gzip, chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n"),
         PageFails("Unsupported transfer coding: \"gzip, chunked\""),
         TransferFails("Unsupported transfer coding: \"gzip, chunked\"")},
        {"ChunkSizeNotHex", Answer(kChunked + "3\r\nabc\r\nzz\r\n"), PageFails("Invalid chunk size: \"zz\""),
         TransferFails("Invalid chunk size: \"zz\"")},
        {"ChunkSizeWithPrefix", Answer(kChunked + "0x3\r\nabc\r\n0\r\n\r\n"), PageFails("Invalid chunk size: \"0x3\""),
         TransferFails("Invalid chunk size: \"0x3\"")},
        {"ChunkSizeOfSeventeenDigits", Answer(kChunked + "00000000000000003\r\nabc\r\n0\r\n\r\n"),
         PageFails("A chunk size has more than 16 hex digits"),
         TransferFails("A chunk size has more than 16 hex digits")},
        {"ChunkSizeOutOfRange", Answer(kChunked + "ffffffffffffffff\r\nabc"),
         PageFails("A chunk size is out of range: \"ffffffffffffffff\""),
         TransferFails("A chunk size is out of range: \"ffffffffffffffff\"")},
        {"ChunkSizeLineNeverEnds", Endless(kChunked + "3;", std::string(1024, 'e'), 16),
         PageFails("A chunk size line is longer than 4096 bytes"),
         TransferFails("A chunk size line is longer than 4096 bytes")},
        {"NoLineEndAfterChunk", Answer(kChunked + "3\r\nabcd\r\n0\r\n\r\n"), PageFails("Chunk line end missing"),
         TransferFails("Chunk line end missing")},
        {"TrailersNeverEnd", Endless(kChunked + "3\r\nabc\r\n0\r\n", "X-Trailer: t\r\n", 100), Page("abc"),
         Saved("abc")},

        // Connections.
        {"AcceptsAndNeverAnswers", AnswerThenStall(""), PageFails(kSilent), TransferFails(kSilent)},
        {"ResetBeforeAnswering", ResetAfter(""), PageFails(kReadError), TransferFails(kReadError)},
        {"ResetMidBody", ResetAfter(kOk + "Content-Length: 10000\r\n\r\n" + std::string(100, 'b')),
         PageFails(kReadError), TransferFails(kReadError)},
        // The page fetch holds the window, so it has a total limit; a transfer keeps the window
        // alive with every byte and may go on.
        {"AByteNowAndThen", Trickle(kOk + "\r\n", "twenty bytes, slowly", 50ms),
         PageFails("The page did not arrive within 800 milliseconds"), Saved("twenty bytes, slowly")},
    };
}

// Empty fixture; each case comes entirely from its parameter.
class HostileServerTest : public testing::TestWithParam<HostileCase> {};

TEST_P(HostileServerTest, BothClientsEndCleanly) {
    // One server answers both clients in turn, page first and then transfer, which is why two
    // request heads are expected at the end.
    ScriptedServer server(GetParam().handler);
    EXPECT_EQ(FetchPage(server.url("/page.html")), GetParam().page);

    test::TempDir dir;
    const std::string target = dir.file("song.mp3");
    // The target already holds kOld, so a transfer must replace a file in the way and a failure
    // can be checked against it.
    test::WriteFileContent(target, kOld);
    std::vector<std::pair<std::int64_t, std::int64_t>> events;
    DownloadClient client({2s, kIdle});
    // Records the (length, count) of every progress report for the checks after the transfer.
    client.OnDataReceived = [&events](std::int64_t length, std::int64_t count) { events.emplace_back(length, count); };
    std::string transfer;
    try {
        client.Get(server.url("/song.mp3"), target);
        // Reads the file back, so the outcome shows what is on disk rather than what the client
        // reported.
        transfer = Saved(test::ReadFileContent(target));
    } catch (const FetchError& error) {
        // Only FetchError is caught; any other exception escapes and fails the case.
        transfer = TransferFails(error.what());
    }
    EXPECT_EQ(transfer, GetParam().transfer);

    // Holds after a save and after a failure alike: the folder ends with the target alone.
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"song.mp3"}) << "no temporary file is left";
    // On a save the content was already compared through Saved, so the old content is checked only
    // after a failure.
    if (transfer.starts_with("transfer fails")) {
        EXPECT_EQ(test::ReadFileContent(target), kOld);
    }
    for (const auto& [length, count] : events) {
        // A length below -1 fails the case, and so does a count above a positive length, which
        // would put progress past the whole.
        EXPECT_GE(length, -1);
        if (length > 0) {
            EXPECT_LE(count, length) << "the file bar would pass 100";
        }
    }
    // Two heads, one per client; a client that followed the 301 Location or answered the 401
    // challenge would add a third.
    EXPECT_EQ(server.requestHeads().size(), 2u) << "one request per client, nothing followed";
}

// The generator names each instantiation after HostileCase::name.
INSTANTIATE_TEST_SUITE_P(Scenarios, HostileServerTest, testing::ValuesIn(HostileCases()),
                         [](const testing::TestParamInfo<HostileCase>& info) { return info.param.name; });

// ---- Writes that fail ------------------------------------------------------------------

struct WriteCase {
    std::string name;
    std::string head;
    // Sent after head with a 50 ms pause in between.
    std::string body;
};

void PrintTo(const WriteCase& write, std::ostream* out) { *out << write.name; }

class FileThatMayNotGrowTest : public testing::TestWithParam<WriteCase> {};

// However far the file gets before the limit, the transfer fails and the old file stays.
TEST_P(FileThatMayNotGrowTest, FailsAndKeepsTheOldFile) {
    const WriteCase& write = GetParam();
    // Head, a 50 ms pause, then the body, the same for every connection the loop below makes.
    ScriptedServer server([&write](Connection& connection) {
        connection.send(write.head);
        connection.pause(50ms);
        connection.send(write.body);
    });
    test::TempDir dir;
    const std::string target = dir.file("song.mp3");
    test::WriteFileContent(target, kOld);
    // Each reply carries 10,000 bytes of file. The child ignores SIGXFSZ, so that the write fails
    // as it does in the program.
    for (const rlim_t limit : {0, 4096, 5000, 9999}) {
        // Limits 0, 4096, 5000 and 9999 all fall short of the 10,000 bytes, so every run must end
        // in a write failure, from the first byte at 0 to the last at 9999. The first lambda
        // ignores SIGXFSZ in the child before the transfer; the second returns "saved" only if Get
        // returns, which the check below rejects.
        const std::string result = test::RunWithFileSizeLimit(limit, [] { std::signal(SIGXFSZ, SIG_IGN); }, [&] {
            DownloadClient({2s, 2s}).Get(server.url("/song.mp3"), target);
            return std::string("saved");
        });
        EXPECT_EQ(result, "Unable to write file \"" + target + "\": File too large") << "limit " << limit;
        // Checked after every limit, so each run starts from the same untouched kOld file.
        EXPECT_EQ(dir.entries(), std::vector<std::string>{"song.mp3"});
        EXPECT_EQ(test::ReadFileContent(target), kOld);
    }
}

// 2710 in hex is 10,000, so the chunked body carries the same 10,000 bytes as the other two;
// UntilClose declares no length and ends when the server closes.
INSTANTIATE_TEST_SUITE_P(
    Replies, FileThatMayNotGrowTest,
    testing::Values(
        WriteCase{"ByLength", kOk + "Content-Length: 10000\r\n\r\n", std::string(10000, 'b')},
        WriteCase{"Chunked", kChunked, "2710\r\n" + std::string(10000, 'b') + "\r\n0\r\n\r\n"},
        WriteCase{"UntilClose", kOk + "\r\n", std::string(10000, 'b')}),
    [](const testing::TestParamInfo<WriteCase>& info) { return info.param.name; });

}  // namespace
}  // namespace vorn
