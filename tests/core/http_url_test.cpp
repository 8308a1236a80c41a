#include "vorn/http_url.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vorn {
namespace {

TEST(LinkScheme, IsTheTextBeforeTheFirstColonWhenItIsMadeOfSchemeCharacters) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"http://host/a", "http"},  {"HTTPS://host/", "HTTPS"}, {"ftp://host/x", "ftp"},
        {"svn+ssh://h", "svn+ssh"}, {"host/x.mp3", ""},         {"/a:b", ""},
        {"://host", ""},            {"a b://host", ""},         {"host:8080/x", "host"},
    };
    for (const auto& [link, scheme] : cases) {
        EXPECT_EQ(LinkScheme(link), scheme) << link;
    }
}

struct UrlCase {
    std::string link;
    std::string host;
    std::uint16_t port;
    std::string hostHeader;
    std::string target;
};

class ParseHttpUrlTest : public testing::TestWithParam<UrlCase> {};

TEST_P(ParseHttpUrlTest, SplitsHostPortAndTarget) {
    const UrlCase& expected = GetParam();
    const HttpUrl url = ParseHttpUrl(expected.link);
    EXPECT_EQ(url.host, expected.host);
    EXPECT_EQ(url.port, expected.port);
    EXPECT_EQ(url.HostHeader(), expected.hostHeader);
    EXPECT_EQ(url.target, expected.target);
    EXPECT_FALSE(url.credentials.has_value());
}

INSTANTIATE_TEST_SUITE_P(
    RequestLinks, ParseHttpUrlTest,
    testing::Values(UrlCase{"http://example.test/a/b.mp3?x=1&y=2#part", "example.test", 80, "example.test",
                            "/a/b.mp3?x=1&y=2"},
                    UrlCase{"http://example.test", "example.test", 80, "example.test", "/"},
                    UrlCase{"http://example.test?q=1", "example.test", 80, "example.test", "/?q=1"},
                    UrlCase{"http://Example.TEST:8080/x", "Example.TEST", 8080, "Example.TEST:8080", "/x"},
                    UrlCase{"http://example.test:/x", "example.test", 80, "example.test", "/x"},
                    UrlCase{"HTTP://10.0.0.1:80/x", "10.0.0.1", 80, "10.0.0.1:80", "/x"},
                    // Only bytes that would break the request line are escaped; escapes stay as written.
                    UrlCase{"http://h/my song\t\x01\x7F/\xC3\xA9.mp3?a b=%41%zz", "h", 80, "h",
                            "/my%20song%09%01%7F/%C3%A9.mp3?a%20b=%41%zz"},
                    UrlCase{"http://h/a\\b/[c]{d}|e^f\"g'", "h", 80, "h", "/a\\b/[c]{d}|e^f\"g'"}));

TEST(ParseHttpUrl, DecodesUserAndPassword) {
    const HttpUrl url = ParseHttpUrl("http://us%40er:p%3Ass@word@host:81/x");
    ASSERT_TRUE(url.credentials.has_value());
    EXPECT_EQ(url.credentials->user, "us@er");
    EXPECT_EQ(url.credentials->password, "p:ss@word");
    EXPECT_EQ(url.HostHeader(), "host:81");

    const HttpUrl userOnly = ParseHttpUrl("http://user@host/");
    ASSERT_TRUE(userOnly.credentials.has_value());
    EXPECT_EQ(userOnly.credentials->user, "user");
    EXPECT_EQ(userOnly.credentials->password, "");
}

TEST(ParseHttpUrl, RefusesLinksWithoutAUsableHostOrPort) {
    const std::pair<std::string, std::string> cases[] = {
        {"http://", "Invalid host name in link: \"\""},
        {"http://:80/x", "Invalid host name in link: \"\""},
        {"http://user@/x", "Invalid host name in link: \"\""},
        {"http://bad host/x", "Invalid host name in link: \"bad host\""},
        {"http://h\xC3\xA9st/x", "Invalid host name in link: \"h\xC3\xA9st\""},
        {"http://h\r\nX-Injected: 1/x", "Invalid host name in link: \"h\r\nX-Injected\""},
        {"http://host:0/x", "Invalid port in link: \"0\""},
        {"http://host:65536/x", "Invalid port in link: \"65536\""},
        {"http://host:8a/x", "Invalid port in link: \"8a\""},
        {"http:host/x", "Invalid link: \"http:host/x\""},
    };
    for (const auto& [link, message] : cases) {
        EXPECT_THAT([&link = link] { ParseHttpUrl(link); }, testing::ThrowsMessage<FetchError>(message)) << link;
    }
}

}  // namespace
}  // namespace vorn
