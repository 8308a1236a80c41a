/*
 * Runs PageClient::Get against a ScriptedServer that plays back a fixed reply and records each
 * request head. A reply body is read by Content-Length, by chunks or until the connection closes.
 * A refused status raises HttpStatusError carrying the status line as received, and the other
 * failures checked here raise FetchError with their message. PageClientLimits bounds connecting,
 * silence between reads, the whole fetch and the body size, and the tests shrink them so failures
 * come quickly.
 */
#include "vorn/page_client.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "scripted_server.h"
#include "unreachable_ports.h"

namespace vorn {
namespace {

using namespace std::chrono_literals;
using test::Answer;
using test::ScriptedServer;

// These are short enough that a hung fetch ends within seconds; the timeout tests override idle
// and total separately.
PageClientLimits QuickLimits() {
    PageClientLimits limits;
    limits.connectTimeout = 2s;
    limits.idleTimeout = 5s;
    limits.totalTimeout = 10s;
    return limits;
}

using PageFailure = testing::Matcher<const std::function<void()>&>;

// A reply status the page fetch refuses, named by the status line as it came.
PageFailure RefusesStatus(const std::string& statusLine) {
    // The message must equal the status line exactly, case and spacing included, without its CR
    // LF.
    return testing::ThrowsMessage<HttpStatusError>(statusLine);
}
// Any other failure of the page fetch.
PageFailure Fails(const std::string& message) { return testing::ThrowsMessage<FetchError>(message); }

struct PageCase {
    std::string name;
    std::string reply;
    std::string page;
};

class PageBodyTest : public testing::TestWithParam<PageCase> {};

TEST_P(PageBodyTest, ReturnsTheBody) {
    ScriptedServer server(Answer(GetParam().reply));
    EXPECT_EQ(PageClient(QuickLimits()).Get(server.url("/page")), GetParam().page);
}

// A declared length wins over extra bytes, chunked wins over Content-Length, and an HTTP/1.0 reply
// without a length is read until close. Statuses 100 and 103 are skipped, while 101 and 204 give
// an empty page whatever follows. Any 2xx is accepted, and an ISO-8859-1 body comes back as UTF-8,
// one byte becoming two.
INSTANTIATE_TEST_SUITE_P(
    Replies, PageBodyTest,
    testing::Values(
        PageCase{"ByLength", ScriptedServer::Reply(200, "OK", "<a href=\"x.mp3\">\r\nline 2\n"),
                 "<a href=\"x.mp3\">\r\nline 2\n"},
        PageCase{"ExtraBytesAfterTheDeclaredLength", "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabcdef", "abc"},
        PageCase{"Chunked",
                 "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nContent-Length: 2\r\n\r\n"
                 "5\r\nhello\r\n6;ext=1\r\n world\r\n0\r\nTrailer: x\r\n\r\n",
                 "hello world"},
        PageCase{"UntilClose", "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\nall of it", "all of it"},
        PageCase{"EmptyByLength", ScriptedServer::Reply(200, "OK", ""), ""},
        PageCase{"InterimAnswersFirst",
                 "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early Hints\r\nLink: </s.css>\r\n\r\n" +
                     ScriptedServer::Reply(200, "OK", "final"),
                 "final"},
        PageCase{"SwitchingProtocols", "HTTP/1.1 101 Switching Protocols\r\nUpgrade: x\r\n\r\nnot a page", ""},
        PageCase{"NoContent", "HTTP/1.1 204 No Content\r\nContent-Length: 4\r\n\r\nnope", ""},
        PageCase{"OtherSuccess", ScriptedServer::Reply(203, "Non-Authoritative", "ok"), "ok"},
        PageCase{"DeclaredCharset",
                 ScriptedServer::Reply(200, "OK", "caf\xE9", {{"Content-Type", "text/html; charset=ISO-8859-1"}}),
                 "caf\xC3\xA9"}),
    [](const testing::TestParamInfo<PageCase>& info) { return info.param.name; });

// The fragment is dropped, the space becomes %20 while & and = stay, and Host carries the port.
TEST(PageClient, SendsAPlainRequest) {
    ScriptedServer server(Answer(ScriptedServer::Reply(200, "OK", "")));
    PageClient(QuickLimits()).Get(server.url("/dir/page.html?a=1&b=c d#top"));
    ASSERT_EQ(server.requestHeads().size(), 1u);
    EXPECT_EQ(server.requestHeads()[0], "GET /dir/page.html?a=1&b=c%20d HTTP/1.1\r\n"
                                        "Host: 127.0.0.1:" + std::to_string(server.port()) + "\r\n"
                                        "Connection: close\r\n"
                                        "User-Agent: Vorn/1.0\r\n\r\n");
}

struct FailureCase {
    std::string name;
    std::string reply;
    PageFailure error;
};

class PageFailureTest : public testing::TestWithParam<FailureCase> {};

TEST_P(PageFailureTest, RaisesTheError) {
    ScriptedServer server(Answer(GetParam().reply));
    PageClientLimits limits = QuickLimits();
    limits.maxBodyBytes = 1000;
    EXPECT_THAT([&] { PageClient(limits).Get(server.url("/")); }, GetParam().error);
    // Redirects and challenges are not followed, so exactly one request arrives.
    EXPECT_EQ(server.requestHeads().size(), 1u) << "one request, nothing followed";
}

// The value alone is one byte over 100 KiB, so with "X-Long: " the line is past the cap.
const std::string kLongLine(100 * 1024 + 1, 'a');

// Header lines of 64 KiB each, each under the line cap, adding up to about `total` bytes.
std::string FieldsOfTotalSize(std::size_t total) {
    std::string fields;
    // Each line is 5 + 65,536 + 2 = 65,543 bytes. For 320 KiB (327,680) the loop stops after five
    // lines, at 327,715 bytes, which is past the 300 KiB section cap while each line stays under
    // 100 KiB.
    for (int i = 0; fields.size() < total; ++i) {
        fields += "X-" + std::to_string(i) + ": " + std::string(64 * 1024, 'b') + "\r\n";
    }
    return fields;
}

// A declared length of 1001 fails with no body sent. An undeclared body fails once byte 1001
// arrives. Chunks of 0x3e8 = 1000 bytes plus 1 overrun the cap across chunks.
INSTANTIATE_TEST_SUITE_P(
    Replies, PageFailureTest,
    testing::Values(
        FailureCase{"Redirect", ScriptedServer::Reply(301, "Moved Permanently", "", {{"Location", "/elsewhere"}}),
                    RefusesStatus("HTTP/1.1 301 Moved Permanently")},
        FailureCase{"NotFound", "HTTP/1.0 404 Not Found\r\n\r\nsorry", RefusesStatus("HTTP/1.0 404 Not Found")},
        FailureCase{"StatusLineVerbatim", "http/1.1  500  Internal  Error \r\n\r\n",
                    RefusesStatus("http/1.1  500  Internal  Error ")},
        FailureCase{"NotModified", "HTTP/1.1 304 Not Modified\r\n\r\n", RefusesStatus("HTTP/1.1 304 Not Modified")},
        FailureCase{"Challenge", ScriptedServer::Reply(401, "Unauthorized", "", {{"WWW-Authenticate", "Basic"}}),
                    RefusesStatus("HTTP/1.1 401 Unauthorized")},
        FailureCase{"NotHttp", "ICY 200 OK\r\n\r\n", Fails("Invalid protocol version in response: \"ICY\"")},
        FailureCase{"StatusNotANumber", "HTTP/1.1 OK\r\n\r\n", Fails("Invalid response status code: OK")},
        FailureCase{"NoReply", "", Fails("The server closed the connection without sending a reply")},
        FailureCase{"ShortBody", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc",
                    Fails("The connection closed after 3 of 10 bytes")},
        FailureCase{"ChunkedCutOff", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n",
                    Fails("The connection closed before the end of the chunked data")},
        FailureCase{"ChunkMissingLineEnd", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabcd",
                    Fails("Chunk line end missing")},
        FailureCase{"HeaderLineTooLong", "HTTP/1.1 200 OK\r\nX-Long: " + kLongLine + "\r\n\r\n",
                    Fails("A reply header line is longer than 100 KiB")},
        FailureCase{"HeaderSectionTooLarge",
                    "HTTP/1.1 200 OK\r\n" + FieldsOfTotalSize(320 * 1024) + "\r\n",
                    Fails("The reply headers are larger than 300 KiB")},
        FailureCase{"DeclaredBodyTooLarge", "HTTP/1.1 200 OK\r\nContent-Length: 1001\r\n\r\n",
                    Fails("The page is larger than 1000 bytes")},
        FailureCase{"UndeclaredBodyTooLarge", "HTTP/1.1 200 OK\r\n\r\n" + std::string(1001, 'x'),
                    Fails("The page is larger than 1000 bytes")},
        FailureCase{"ChunkedBodyTooLarge",
                    "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3e8\r\n" + std::string(1000, 'x') +
                        "\r\n1\r\nx\r\n0\r\n\r\n",
                    Fails("The page is larger than 1000 bytes")}),
    [](const testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

// The cap is inclusive: exactly 1000 bytes pass. The default is 256 << 20, which is 268,435,456
// bytes.
TEST(PageClient, TheBodyCapAllowsAPageOfExactlyThatSize) {
    ScriptedServer server(Answer("HTTP/1.1 200 OK\r\n\r\n" + std::string(1000, 'x')));
    PageClientLimits limits = QuickLimits();
    limits.maxBodyBytes = 1000;
    EXPECT_EQ(PageClient(limits).Get(server.url("/")).size(), 1000u);
    EXPECT_EQ(PageClientLimits{}.maxBodyBytes, 256u << 20);
}

// No address here reaches the server. https is refused whatever its case. Without a scheme, the
// text before the first colon is read as the protocol, or nothing when there is no colon.
TEST(PageClient, FailsOnAddressesItCannotFetch) {
    ScriptedServer server(Answer(ScriptedServer::Reply(200, "OK", "never")));
    const std::string hostAndPort = "127.0.0.1:" + std::to_string(server.port());
    const std::uint16_t closedPort = test::ClosedLocalPort();
    const std::pair<std::string, std::string> cases[] = {
        {"https://" + hostAndPort + "/", "Secure connections (https) are not supported; only http links can be fetched"},
        {"HTTPS://" + hostAndPort + "/", "Secure connections (https) are not supported; only http links can be fetched"},
        {"ftp://" + hostAndPort + "/", "Invalid protocol : \"ftp\""},
        {hostAndPort + "/page", "Invalid protocol : \"127.0.0.1\""},
        {"www.example.invalid/page", "Invalid protocol : \"\""},
        {"http://nohost.invalid/", "Host name resolution for \"nohost.invalid\" failed."},
        {"http://" + std::string("b\xC3\xA4") + "d/", "Invalid host name in link: \"b\xC3\xA4" "d\""},
        {"http://127.0.0.1:" + std::to_string(closedPort) + "/",
         "Connect to 127.0.0.1:" + std::to_string(closedPort) + " failed: Connection refused"},
    };
    for (const auto& [address, error] : cases) {
        // Streaming the address labels which case failed.
        EXPECT_THAT([&address = address] { PageClient(QuickLimits()).Get(address); }, Fails(error)) << address;
    }
    EXPECT_TRUE(server.requestHeads().empty());
}

// Only 4 of 100 declared bytes arrive before 30 s of silence, so the 200 ms idle limit must end
// the wait.
TEST(PageClient, GivesUpOnAServerThatStopsSending) {
    ScriptedServer server([](ScriptedServer::Connection& connection) {
        connection.send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nsome");
        connection.pause(30s);
    });
    PageClientLimits limits = QuickLimits();
    limits.idleTimeout = 200ms;
    EXPECT_THAT([&] { PageClient(limits).Get(server.url("/")); },
                Fails("No data received from the server for 200 milliseconds"));
}

// A byte every 20 ms for about 4 s never trips the 2 s idle limit, so only the 300 ms total limit
// can end the fetch.
TEST(PageClient, GivesUpOnAPageThatTakesTooLongAltogether) {
    ScriptedServer server([](ScriptedServer::Connection& connection) {
        connection.send("HTTP/1.1 200 OK\r\n\r\n");
        for (int i = 0; i < 200; ++i) {
            connection.send("x");
            connection.pause(20ms);
        }
    });
    PageClientLimits limits = QuickLimits();
    limits.idleTimeout = 2s;
    limits.totalTimeout = 300ms;
    EXPECT_THAT([&] { PageClient(limits).Get(server.url("/")); },
                Fails("The page did not arrive within 300 milliseconds"));
}

}  // namespace
}  // namespace vorn
