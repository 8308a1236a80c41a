/*
 * Tests how one line of a page yields at most one audio link, how page text splits into lines, and
 * how ScanPage applies this to a whole page with CR LF, CR or LF breaks. A line without a
 * lowercase audio extension gives nullopt. Otherwise the link is the first href value or, without
 * an href, the text from the sixth character to the next quote, and the typed address goes in
 * front of links like song.mp3.
 */
#include "vorn/link_scan.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "case_name.h"

namespace vorn {
namespace {

// The typed address is glued as it is, so its trailing slash is what separates folder and file in
// the expected results.
constexpr std::string_view kTyped = "http://host/dir/";

// nullopt means the line holds no audio link, which differs from an empty link that still yields
// kTyped.
struct LineCase {
    const char* what;
    std::string line;
    std::optional<std::string> link;
};

class ExtractLinkTest : public testing::TestWithParam<LineCase> {};

TEST_P(ExtractLinkTest, YieldsTheExpectedLink) {
    EXPECT_EQ(ExtractLink(GetParam().line, kTyped), GetParam().link);
}

// Cases whose link comes out empty expect A alone.
const std::string A(kTyped);

// Without an href, counting is in characters, not bytes: in "<audio src=" the sixth is the o, and
// after three two-byte characters, a space and s it is the e of see. With no closing quote, or
// when the sixth character is the quote, the link is empty and only A comes back. The extension
// check is case-sensitive, matches inside .mp3x, and &amp; is not decoded.
INSTANTIATE_TEST_SUITE_P(
    PageLines, ExtractLinkTest,
    testing::Values(
        LineCase{"relative", R"(<a href="song.mp3">Song</a>)", A + "song.mp3"},
        LineCase{"absolute", R"(<a href="https://cdn/x.flac">)", "https://cdn/x.flac"},
        LineCase{"http inside a relative path", R"(<a href="media/http-radio/song.ogg">)",
                 "media/http-radio/song.ogg"},
        LineCase{"no href, read from the sixth character", R"(<audio src="x.mp3">)", A + "o src="},
        LineCase{"no href, characters of two bytes skipped whole", "\xC3\xA9\xC3\xA9\xC3\xA9 see x.mp3 \"q\"",
                 A + "ee x.mp3 "},
        LineCase{"no href, a character of four bytes skipped whole", "\xF0\x9F\x8E\xB5 ab.mp3 \"",
                 A + "mp3 "},
        LineCase{"unclosed quote", R"(<a href="song.mp3)", A},
        LineCase{"empty href", R"(<a href="">song.mp3</a>)", A},
        LineCase{"five characters", "x.mp3", A},
        LineCase{"five characters, then a quote", "\xC3\xA9.mp3\"", A},
        LineCase{"six bytes, no quote", "ab.mp3", A},
        LineCase{"two links, first taken", R"(<a href="a.mp3">A</a> <a href="b.mp3">B</a>)",
                 A + "a.mp3"},
        LineCase{"first href names a page", R"(<a href="index.html">Home</a> <a href="b.mp3">)",
                 A + "index.html"},
        LineCase{"capital extension", R"(<a href="SONG.MP3">)", std::nullopt},
        LineCase{"mixed-case extension", R"(<a href="a.Wav">)", std::nullopt},
        LineCase{"extension inside a longer ending", R"(<a href="clip.mp3x">)", A + "clip.mp3x"},
        LineCase{"entity kept", R"(<a href="get.php?f=a.mp3&amp;n=1">)",
                 A + "get.php?f=a.mp3&amp;n=1"},
        LineCase{"visible text with a quote later", R"(Hear the .wav file "here")",
                 A + "the .wav file "},
        LineCase{"visible text without a quote", "Some .wav text", A},
        LineCase{"last table entry", R"(<a href="book.m4b">)", A + "book.m4b"},
        LineCase{"no extension", R"(<a href="page.html">)", std::nullopt},
        LineCase{"dot at the very end", "file.", std::nullopt},
        LineCase{"extension cut at the end", "<a href=\"x.fla", std::nullopt},
        LineCase{"empty line", "", std::nullopt},
        LineCase{"non-ASCII kept", "<a href=\"\xC3\xA9t\xC3\xA9.mp3\">", A + "\xC3\xA9t\xC3\xA9.mp3"}),
    test::CaseName<LineCase>);

// Plain concatenation: no slash is added or dropped, and "/x.mp3" after "?q=1" gives
// "page.php?q=1/x.mp3". An empty typed address returns the link alone.
TEST(ExtractLink, GluesTheTypedAddressUnchanged) {
    EXPECT_EQ(ExtractLink(R"(<a href="/x.mp3">)", "http://h/page.php?q=1"), "http://h/page.php?q=1/x.mp3");
    EXPECT_EQ(ExtractLink(R"(<a href="x.mp3">)", "https://h/a"), "https://h/ax.mp3");
    EXPECT_EQ(ExtractLink(R"(<a href="x.mp3">)", ""), "x.mp3");
}

struct SplitCase {
    const char* what;
    std::string text;
    std::vector<std::string> lines;
};

class SplitLinesTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitLinesTest, SplitsAtEveryBreak) {
    const auto views = SplitLines(GetParam().text);
    EXPECT_EQ(std::vector<std::string>(views.begin(), views.end()), GetParam().lines);
}

// A break at the very end starts no new line, so "a\r" gives only "a" and empty text gives no
// lines.
INSTANTIATE_TEST_SUITE_P(
    Breaks, SplitLinesTest,
    testing::Values(SplitCase{"empty", "", {}},
                    SplitCase{"no break", "a", {"a"}},
                    SplitCase{"CR LF", "a\r\nb", {"a", "b"}},
                    SplitCase{"lone CR", "a\rb", {"a", "b"}},
                    SplitCase{"lone LF", "a\nb", {"a", "b"}},
                    SplitCase{"LF CR is two breaks", "a\n\rb", {"a", "", "b"}},
                    SplitCase{"trailing break adds no line", "a\nb\r\n", {"a", "b"}},
                    SplitCase{"only breaks", "\r\n\n\r", {"", "", ""}},
                    SplitCase{"empty lines inside", "a\n\n\nb", {"a", "", "", "b"}},
                    SplitCase{"CR CR LF", "a\r\r\nb", {"a", "", "b"}},
                    SplitCase{"ends in lone CR", "a\r", {"a"}}),
    test::CaseName<SplitCase>);

TEST(ScanPage, HandsOverOneLinkPerMatchingLineInOrder) {
    const std::string page =
        "<html>\r\n"
        "<a href=\"one.mp3\">1</a><a href=\"skipped.mp3\">\r"
        "<p>nothing here</p>\n"
        "<a href=\"http://cdn/two.ogg\">\n"
        "\n"
        "<a href=\"one.mp3\">again</a>";
    std::vector<std::string> links;
    ScanPage(page, "http://h/", [&links](std::string link) { links.push_back(std::move(link)); });
    EXPECT_EQ(links, (std::vector<std::string>{"http://h/one.mp3", "http://cdn/two.ogg",
                                               "http://h/one.mp3"}));
}

// Neither an href to a page nor an empty page may call the callback.
TEST(ScanPage, FindsNothingInAPageWithoutAudio) {
    int calls = 0;
    ScanPage("<html>\n<a href=\"a.html\">\n</html>\n", "http://h/", [&calls](std::string) { ++calls; });
    ScanPage("", "http://h/", [&calls](std::string) { ++calls; });
    EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace vorn
