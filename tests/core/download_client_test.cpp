#include "vorn/download_client.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <thread>

#include "file_size_limit.h"
#include "scripted_server.h"
#include "temp_dir.h"
#include "unreachable_ports.h"

namespace vorn {
namespace {

using namespace std::chrono_literals;
using test::Answer;
using test::HeadThenBody;
using test::ReadFileContent;
using test::ScriptedServer;
using test::WriteFileContent;
using testing::ThrowsMessage;
using Event = std::pair<std::int64_t, std::int64_t>;
using Events = std::vector<Event>;

constexpr DownloadClientLimits kQuickLimits{2s, 5s};

std::string Body(std::size_t size) {
    std::string body(size, '\0');
    for (std::size_t i = 0; i < size; ++i) body[i] = static_cast<char>('a' + i % 26);
    return body;
}

class DownloadTest : public testing::Test {
protected:
    DownloadTest() { UseLimits(kQuickLimits); }

    void UseLimits(DownloadClientLimits limits) {
        client_ = DownloadClient(limits);
        client_.OnDataReceived = [this](std::int64_t length, std::int64_t count) { events_.emplace_back(length, count); };
    }

    // Downloads into the target; returns the failure's message, or "" on success.
    std::string Download(const std::string& link) {
        events_.clear();
        try {
            client_.Get(link, target_);
        } catch (const FetchError& error) {
            return error.what();
        }
        return "";
    }

    test::TempDir dir_;
    std::string target_ = dir_.file("song.mp3");
    DownloadClient client_;
    Events events_;
};

TEST_F(DownloadTest, ReportsEveryBlockOfADeclaredLength) {
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 10000\r\n\r\n";
    const std::string body = Body(10000);
    ScriptedServer server(HeadThenBody(head, body));
    ASSERT_EQ(Download(server.url("/song.mp3")), "");
    const auto headSize = static_cast<std::int64_t>(head.size());
    EXPECT_EQ(events_, (Events{{0, headSize}, {10000, 4096}, {10000, 8192}, {10000, 10000}}));
    EXPECT_EQ(ReadFileContent(target_), body);
    EXPECT_EQ(dir_.entries(), std::vector<std::string>{"song.mp3"});
}

// The handler waits in the transfer's place, on the socket and in the direction it is given.
TEST_F(DownloadTest, AStalledServerIsWaitedForThroughTheWaitingHandler) {
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 10000\r\n\r\n";
    const std::string body = Body(10000);
    ScriptedServer server(HeadThenBody(head, body));
    std::vector<SocketWait> waits;
    client_.OnWaiting = [&waits](const SocketWait& wait) {
        waits.push_back(wait);
        pollfd ready{wait.fd, static_cast<short>(wait.direction == SocketWait::Direction::Read ? POLLIN : POLLOUT), 0};
        ::poll(&ready, 1, static_cast<int>(wait.longest.count()));
    };
    ASSERT_EQ(Download(server.url("/song.mp3")), "");
    ASSERT_FALSE(waits.empty());
    EXPECT_EQ(waits.back().direction, SocketWait::Direction::Read);
    for (const SocketWait& wait : waits) {
        EXPECT_GT(wait.longest, 0ms);
        EXPECT_LE(wait.longest, kQuickLimits.idleTimeout);
    }
    const auto headSize = static_cast<std::int64_t>(head.size());
    EXPECT_EQ(events_, (Events{{0, headSize}, {10000, 4096}, {10000, 8192}, {10000, 10000}}));
    EXPECT_EQ(ReadFileContent(target_), body);
}

// A handler may return early as often as it likes: the socket is looked at again each time, and
// the time-out counts from the start of the wait, not from the handler's last return.
TEST_F(DownloadTest, AHandlerThatReturnsAtOnceLeavesTheTimeOutAsItIs) {
    UseLimits({2s, 300ms});
    ScriptedServer server([](ScriptedServer::Connection& connection) {
        connection.send("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc");
        connection.pause(10s);
    });
    std::vector<std::chrono::milliseconds> longest;
    client_.OnWaiting = [&longest](const SocketWait& wait) {
        longest.push_back(wait.longest);
        std::this_thread::sleep_for(1ms);
    };
    EXPECT_EQ(Download(server.url("/song.mp3")), "No data received from the server for 300 milliseconds");
    ASSERT_GE(longest.size(), 2u);
    EXPECT_LE(longest.front(), 300ms);
    EXPECT_LT(longest.back(), longest.front()) << "each wait is given the time that is left";
}

TEST_F(DownloadTest, ABodyThatCameWithTheHeadRaisesNoLengthEvent) {
    const std::string reply = ScriptedServer::Reply(200, "OK", Body(1000));
    ScriptedServer server(Answer(reply));
    ASSERT_EQ(Download(server.url("/song.mp3")), "");
    EXPECT_EQ(events_, (Events{{0, static_cast<std::int64_t>(reply.size())}}));
    EXPECT_EQ(ReadFileContent(target_), Body(1000));
}

TEST_F(DownloadTest, ChunkedRepliesCountEveryByteReceived) {
    const std::string head = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    const std::string body = Body(6000);
    const std::string chunks = "1770\r\n" + body + "\r\n0\r\n\r\n";
    ScriptedServer server(HeadThenBody(head, chunks));
    ASSERT_EQ(Download(server.url("/song.mp3")), "");
    ASSERT_GE(events_.size(), 3u);
    for (const auto& [length, count] : events_) EXPECT_EQ(length, 0);
    EXPECT_EQ(events_.back().second, static_cast<std::int64_t>(head.size() + chunks.size()));
    EXPECT_EQ(ReadFileContent(target_), body);
}

TEST_F(DownloadTest, ABodyWithoutLengthEndsWithTheConnection) {
    const std::string body = Body(5000);
    ScriptedServer server(HeadThenBody("HTTP/1.1 200 OK\r\nContent-Length: nonsense\r\n\r\n", body));
    ASSERT_EQ(Download(server.url("/song.mp3")), "");
    ASSERT_EQ(events_.size(), 3u);
    EXPECT_EQ(events_[0].first, 0);
    EXPECT_EQ(events_[1], Event(-1, 4096));
    EXPECT_EQ(events_[2], Event(-1, 5000));
    EXPECT_EQ(ReadFileContent(target_), body);
}

TEST_F(DownloadTest, AnEmptyBodyGivesAnEmptyFileInPlaceOfTheOldOne) {
    WriteFileContent(target_, "old content");
    ScriptedServer server(Answer("HTTP/1.1 100 Continue\r\n\r\n" + ScriptedServer::Reply(200, "OK", "")));
    ASSERT_EQ(Download(server.url("/song.mp3")), "");
    EXPECT_TRUE(std::filesystem::is_regular_file(target_));
    EXPECT_EQ(ReadFileContent(target_), "");
    EXPECT_EQ(dir_.entries(), std::vector<std::string>{"song.mp3"});
}

TEST_F(DownloadTest, SendsTheRequestLineEncodedWithHostAndAuthorization) {
    ScriptedServer server(Answer(ScriptedServer::Reply(200, "OK", "x")));
    const std::string port = std::to_string(server.port());
    ASSERT_EQ(Download("http://user:pass@127.0.0.1:" + port + "/my song/\xC3\xA9t\xC3\xA9.mp3?a=1 2&b=%41#frag"), "");
    ASSERT_EQ(Download("http://127.0.0.1:" + port), "");
    ASSERT_EQ(server.requestHeads().size(), 2u);
    EXPECT_EQ(server.requestHeads()[0], "GET /my%20song/%C3%A9t%C3%A9.mp3?a=1%202&b=%41 HTTP/1.1\r\n"
                                        "Authorization: Basic dXNlcjpwYXNz\r\n"
                                        "Host: 127.0.0.1:" + port + "\r\n"
                                        "Connection: close\r\n\r\n");
    EXPECT_EQ(server.requestHeads()[1], "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + port + "\r\nConnection: close\r\n\r\n");
}

TEST_F(DownloadTest, ReplacesASymlinkWithoutWritingWhereItPoints) {
    test::TempDir elsewhere;
    const std::string outside = elsewhere.file("outside.txt");
    WriteFileContent(outside, "keep me");
    std::filesystem::create_symlink(outside, target_);
    ScriptedServer server(Answer(ScriptedServer::Reply(200, "OK", "new")));
    ASSERT_EQ(Download(server.url("/song.mp3")), "");
    EXPECT_FALSE(std::filesystem::is_symlink(target_));
    EXPECT_EQ(ReadFileContent(target_), "new");
    EXPECT_EQ(ReadFileContent(outside), "keep me");
}

struct FailureCase {
    std::string name;
    ScriptedServer::Handler handler;
    std::string error;
};

void PrintTo(const FailureCase& failure, std::ostream* out) { *out << failure.name; }

class DownloadFailureTest : public DownloadTest, public testing::WithParamInterface<FailureCase> {};

// Whether or not a file of the target's name existed, a failure leaves the folder as it was.
TEST_P(DownloadFailureTest, LeavesNoFileAndTheOldOneUntouched) {
    ScriptedServer server(GetParam().handler);
    UseLimits({kQuickLimits.connectTimeout, 300ms});

    EXPECT_EQ(Download(server.url("/song.mp3")), GetParam().error);
    EXPECT_EQ(dir_.entries(), std::vector<std::string>{});

    WriteFileContent(target_, "old content");
    EXPECT_EQ(Download(server.url("/song.mp3")), GetParam().error);
    EXPECT_EQ(dir_.entries(), std::vector<std::string>{"song.mp3"});
    EXPECT_EQ(ReadFileContent(target_), "old content");
    EXPECT_EQ(server.requestHeads().size(), 2u) << "one request per transfer, nothing followed";
}

std::string LongHeaderLine() { return "HTTP/1.1 200 OK\r\nX-Long: " + std::string(100 * 1024, 'a') + "\r\n\r\n"; }

std::string ManyHeaderLines() {
    std::string head = "HTTP/1.1 200 OK\r\n";
    for (int i = 0; head.size() < 310 * 1024; ++i) head += "X-" + std::to_string(i) + ": " + std::string(1000, 'h') + "\r\n";
    return head + "\r\n";
}

const std::string kChunkedHead = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";

INSTANTIATE_TEST_SUITE_P(
    Replies, DownloadFailureTest,
    testing::Values(
        FailureCase{"NotFound", Answer(ScriptedServer::Reply(404, "Not Found", "nope")),
                    "Unexpected response status code: 404"},
        FailureCase{"Redirect", Answer(ScriptedServer::Reply(302, "Found", "", {{"Location", "/other.mp3"}})),
                    "Unexpected response status code: 302"},
        FailureCase{"OtherSuccess", Answer(ScriptedServer::Reply(206, "Partial Content", "abc")),
                    "Unexpected response status code: 206"},
        FailureCase{"NotHttp", Answer("ICY 200 OK\r\n\r\nnoise"), "Invalid protocol version in response: \"ICY\""},
        FailureCase{"StatusNotANumber", Answer("HTTP/1.1 OK 200\r\n\r\n"), "Invalid response status code: OK"},
        FailureCase{"NoStatusLine", Answer(""), "The server closed the connection without sending a reply"},
        FailureCase{"CutHead", Answer("HTTP/1.1 200 OK\r\nContent-Le"),
                    "The server closed the connection in the middle of the reply headers"},
        FailureCase{"ShortBody", HeadThenBody("HTTP/1.1 200 OK\r\nContent-Length: 10000\r\n\r\n", Body(6000)),
                    "The connection closed after 6000 of 10000 bytes"},
        FailureCase{"ResetMidBody",
                    [](ScriptedServer::Connection& connection) {
                        connection.send("HTTP/1.1 200 OK\r\nContent-Length: 10000\r\n\r\n" + Body(100));
                        connection.pause(100ms);
                        connection.reset();
                    },
                    "Error reading data from socket"},
        FailureCase{"Stalled",
                    [](ScriptedServer::Connection& connection) {
                        connection.send("HTTP/1.1 200 OK\r\nContent-Length: 10000\r\n\r\n" + Body(100));
                        connection.pause(10s);
                    },
                    "No data received from the server for 300 milliseconds"},
        FailureCase{"NeverAnswers", [](ScriptedServer::Connection& connection) { connection.pause(10s); },
                    "No data received from the server for 300 milliseconds"},
        FailureCase{"ChunkedCutOff", HeadThenBody(kChunkedHead, "3\r\nabc\r\n"),
                    "The connection closed before the end of the chunked data"},
        FailureCase{"ChunkLineEndMissing", Answer(kChunkedHead + "3\r\nabcd\r\n0\r\n\r\n"), "Chunk line end missing"},
        FailureCase{"ChunkSizeNotHex", Answer(kChunkedHead + "zz\r\n"), "Invalid chunk size: \"zz\""},
        FailureCase{"ChunkSizeTooLong", Answer(kChunkedHead + "00000000000000001\r\na\r\n0\r\n\r\n"),
                    "A chunk size has more than 16 hex digits"},
        FailureCase{"HeaderLineTooLong", Answer(LongHeaderLine()), "A reply header line is longer than 100 KiB"},
        FailureCase{"HeadersTooLarge", Answer(ManyHeaderLines()), "The reply headers are larger than 300 KiB"},
        FailureCase{"LengthsDisagree", Answer("HTTP/1.1 200 OK\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\nabcd"),
                    "The reply declares two different lengths (Content-Length)"}),
    [](const testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

TEST_F(DownloadTest, RefusesLinksItCannotFetchWithoutConnecting) {
    ScriptedServer server(Answer(ScriptedServer::Reply(200, "OK", "never")));
    const std::string hostAndPort = "127.0.0.1:" + std::to_string(server.port());
    const std::string secure = "Secure connections (https) are not supported; only http links can be fetched";
    const std::pair<std::string, std::string> cases[] = {
        {"https://" + hostAndPort + "/a.mp3", secure},
        {"HTTPS://" + hostAndPort + "/a.mp3", secure},
        {"Https://" + hostAndPort + "/a.mp3", secure},
        {"ftp://" + hostAndPort + "/a.mp3", "Invalid protocol : \"ftp\""},
        {"//" + hostAndPort + "/a.mp3", "Invalid protocol : \"\""},
        {"a.mp3", "Invalid protocol : \"\""},
        {"http://nohost.invalid/a.mp3", "Host name resolution for \"nohost.invalid\" failed."},
        {"http://NoHost.Invalid./a.mp3", "Host name resolution for \"NoHost.Invalid.\" failed."},
        {"http://h\xC3\xB6st/a.mp3", "Invalid host name in link: \"h\xC3\xB6st\""},
        {"http://127.0.0.1:70000/a.mp3", "Invalid port in link: \"70000\""},
    };
    WriteFileContent(target_, "old content");
    for (const auto& [link, error] : cases) {
        EXPECT_EQ(Download(link), error) << link;
        EXPECT_TRUE(events_.empty());
    }
    EXPECT_EQ(dir_.entries(), std::vector<std::string>{"song.mp3"});
    EXPECT_EQ(ReadFileContent(target_), "old content");
    EXPECT_TRUE(server.requestHeads().empty());
}

TEST_F(DownloadTest, ReportsConnectionsThatFail) {
    const std::uint16_t closedPort = test::ClosedLocalPort();
    EXPECT_EQ(Download("http://127.0.0.1:" + std::to_string(closedPort) + "/a.mp3"),
              "Connect to 127.0.0.1:" + std::to_string(closedPort) + " failed: Connection refused");

    test::UnansweredListener silent;
    UseLimits({200ms, 5s});
    EXPECT_THAT([&] { client_.Get("http://127.0.0.1:" + std::to_string(silent.port()) + "/a.mp3", target_); },
                ThrowsMessage<FetchError>("Connection to 127.0.0.1:" + std::to_string(silent.port()) + " timed out."));
    EXPECT_EQ(dir_.entries(), std::vector<std::string>{});
}

TEST_F(DownloadTest, RefusesATargetItCannotCreateBeforeConnecting) {
    ScriptedServer server(Answer(ScriptedServer::Reply(200, "OK", "never")));
    std::filesystem::create_directory(target_);
    EXPECT_EQ(Download(server.url("/song.mp3")), "Unable to create file \"" + target_ + "\": Is a directory");
    const std::string missing = dir_.file("missing/song.mp3");
    EXPECT_THAT([&] { client_.Get(server.url("/song.mp3"), missing); },
                ThrowsMessage<FetchError>("Unable to create file \"" + missing + "\": No such file or directory"));
    EXPECT_EQ(dir_.entries(), std::vector<std::string>{"song.mp3"});
    EXPECT_TRUE(std::filesystem::is_directory(target_));
    EXPECT_TRUE(server.requestHeads().empty());
}

// Runs a download in a child process whose files may not grow beyond `maxFileBytes` and that
// ignores SIGXFSZ, so that the write fails as it does in the program; returns the failure's
// message, or "" on success.
std::string DownloadWithFileSizeLimit(const std::string& link, const std::string& path, rlim_t maxFileBytes) {
    return vorn::test::RunWithFileSizeLimit(maxFileBytes, [] { std::signal(SIGXFSZ, SIG_IGN); }, [&] {
        DownloadClient(kQuickLimits).Get(link, path);
        return std::string();
    });
}

TEST_F(DownloadTest, AWriteThatFailsIsAFailure) {
    WriteFileContent(target_, "old content");
    {
        ScriptedServer server(Answer(ScriptedServer::Reply(200, "OK", Body(3000))));
        EXPECT_EQ(DownloadWithFileSizeLimit(server.url("/a.mp3"), target_, 1000), "Stream write error");
    }
    {
        ScriptedServer server(HeadThenBody("HTTP/1.1 200 OK\r\nContent-Length: 30000\r\n\r\n", Body(30000)));
        EXPECT_EQ(DownloadWithFileSizeLimit(server.url("/a.mp3"), target_, 10000),
                  "Unable to write file \"" + target_ + "\": File too large");
    }
    {
        ScriptedServer server(HeadThenBody(kChunkedHead, "7530\r\n" + Body(30000) + "\r\n0\r\n\r\n"));
        EXPECT_EQ(DownloadWithFileSizeLimit(server.url("/a.mp3"), target_, 10000),
                  "Unable to write file \"" + target_ + "\": File too large");
    }
    EXPECT_EQ(dir_.entries(), std::vector<std::string>{"song.mp3"});
    EXPECT_EQ(ReadFileContent(target_), "old content");
}

TEST_F(DownloadTest, TheClientServesTheNextLinkAfterAFailure) {
    ScriptedServer server([](ScriptedServer::Connection& connection) {
        connection.send(connection.requestTarget() == "/bad.mp3" ? ScriptedServer::Reply(500, "Oops", "")
                                                                  : ScriptedServer::Reply(200, "OK", "good"));
    });
    EXPECT_EQ(Download(server.url("/bad.mp3")), "Unexpected response status code: 500");
    EXPECT_EQ(Download(server.url("/good.mp3")), "");
    EXPECT_EQ(ReadFileContent(target_), "good");
}

}  // namespace
}  // namespace vorn
