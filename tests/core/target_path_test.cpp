/*
 * Tests how a download's file name is cut from a link and placed in a folder. ExtractFileName
 * keeps what follows the last slash, backslash or colon, query included. BuildTargetPath
 * percent-decodes that name and refuses empty names, dot names and names holding separators or
 * control characters. It then appends the name to the folder, adding a slash only where one is
 * missing.
 */
#include "vorn/target_path.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "vorn/url_decode.h"

namespace vorn {
namespace {

using namespace std::string_literals;

TEST(ExtractFileName, TakesTheTextAfterTheLastSlashBackslashOrColon) {
    EXPECT_EQ(ExtractFileName("http://h/a/b.mp3?x=1&y=2"), "b.mp3?x=1&y=2");
    // The colon in the query is a cut point too, so "a:" is lost.
    EXPECT_EQ(ExtractFileName("http://h/get?f=a:b.mp3"), "b.mp3");
    EXPECT_EQ(ExtractFileName("http://h\\dir\\c.mp3"), "c.mp3");
    EXPECT_EQ(ExtractFileName("http://h/dir/"), "");
    EXPECT_EQ(ExtractFileName("plain.mp3"), "plain.mp3");
}

TEST(IncludeTrailingPathDelimiter, AddsASlashOnlyWhenMissing) {
    EXPECT_EQ(IncludeTrailingPathDelimiter("/music"), "/music/");
    EXPECT_EQ(IncludeTrailingPathDelimiter("/music/"), "/music/");
    // Only a forward slash counts, so a trailing backslash gets a slash after it, and an empty
    // folder becomes "/".
    EXPECT_EQ(IncludeTrailingPathDelimiter("/odd\\"), "/odd\\/");
    EXPECT_EQ(IncludeTrailingPathDelimiter("/"), "/");
    EXPECT_EQ(IncludeTrailingPathDelimiter(""), "/");
}

struct TargetCase {
    const char* folder;
    const char* link;
    std::string path;
};

class BuildTargetPathTest : public testing::TestWithParam<TargetCase> {};

TEST_P(BuildTargetPathTest, PutsTheDecodedNameIntoTheFolderAsChosen) {
    EXPECT_EQ(BuildTargetPath(GetParam().folder, GetParam().link), GetParam().path);
}

// Decoding follows the cut, so %3A gives a colon inside the name while a raw colon still cuts, as
// with x:y. The folder is never decoded, so its percent signs stay.
INSTANTIATE_TEST_SUITE_P(
    Links, BuildTargetPathTest,
    testing::Values(
        TargetCase{"/music", "http://h/a/song.mp3", "/music/song.mp3"},
        TargetCase{"/music/", "http://h/a/song.mp3", "/music/song.mp3"},
        TargetCase{"/music", "http://h/get.php?id=7&n=a%20b.mp3", "/music/get.php?id=7&n=a b.mp3"},
        TargetCase{"/music", "http://h/get?f=x:y%20z.mp3", "/music/y z.mp3"},
        TargetCase{"/music", "http://h/Rock%20&%20Roll.mp3", "/music/Rock & Roll.mp3"},
        TargetCase{"/music", "http://h/caf%C3%A9.mp3", "/music/caf\xC3\xA9.mp3"},
        TargetCase{"/music", "http://h/a%3Ab.mp3", "/music/a:b.mp3"},
        TargetCase{"/music", "http://h/..%2E.mp3", "/music/....mp3"},
        TargetCase{"/home/me/100% Hits", "http://h/a.mp3", "/home/me/100% Hits/a.mp3"},
        TargetCase{"/home/me/%41%2F", "http://h/a.mp3", "/home/me/%41%2F/a.mp3"}));

struct RefusedCase {
    const char* link;
    std::string message;
};

class UnsafeNameTest : public testing::TestWithParam<RefusedCase> {};

TEST_P(UnsafeNameTest, IsRefusedWithAClearMessage) {
    EXPECT_THAT([] { BuildTargetPath("/music", GetParam().link); },
                testing::ThrowsMessage<UnsafeFileNameError>(GetParam().message));
}

// Names are checked after decoding, so encoded dots and separators are caught. The message shows
// control characters as escapes such as \0, \n and \x07.
INSTANTIATE_TEST_SUITE_P(
    Links, UnsafeNameTest,
    testing::Values(RefusedCase{"http://h/dir/", "The link names no file"},
                    RefusedCase{"http://h/..", R"(Unsafe file name "..")"},
                    RefusedCase{"http://h/%2E%2E", R"(Unsafe file name "..")"},
                    RefusedCase{"http://h/%2e", R"(Unsafe file name ".")"},
                    RefusedCase{"http://h/..%2F..%2Fx.mp3", R"(Unsafe file name "../../x.mp3")"},
                    RefusedCase{"http://h/a%2fb.mp3", R"(Unsafe file name "a/b.mp3")"},
                    RefusedCase{"http://h/..%5Cx.mp3", R"(Unsafe file name "..\x.mp3")"},
                    RefusedCase{"http://h/a%00.mp3", R"(Unsafe file name "a\0.mp3")"},
                    RefusedCase{"http://h/a%0Ab.mp3", R"(Unsafe file name "a\nb.mp3")"},
                    RefusedCase{"http://h/%09", R"(Unsafe file name "\t")"},
                    RefusedCase{"http://h/%07", R"(Unsafe file name "\x07")"},
                    RefusedCase{"http://h/raw\x7F\r.mp3", R"(Unsafe file name "raw\x7F\r.mp3")"}));

// A malformed escape does not become UnsafeFileNameError; the decoder's ConvertError reaches the
// caller.
TEST(BuildTargetPath, PassesAnInvalidEscapeInTheNameOn) {
    EXPECT_THROW(BuildTargetPath("/music", "http://h/100%zz.mp3"), ConvertError);
}

}  // namespace
}  // namespace vorn
