/*
 * Checks URLDecode against two tables. One pairs inputs with the bytes they must decode to; the
 * other lists inputs that must throw ConvertError with an exact message. Each row becomes its own
 * instance of a parameterized test, so a failing row is reported alone.
 */
#include "vorn/url_decode.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <type_traits>

namespace vorn {
namespace {

using namespace std::string_literals;

struct DecodeCase {
    std::string input;
    std::string decoded;
};

class URLDecodeTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(URLDecodeTest, Decodes) { EXPECT_EQ(URLDecode(GetParam().input), GetParam().decoded); }

// The rows fix these rules. '+' stays as it is, and hex digits of either case are taken. A '%'
// with fewer than two bytes after it is copied unchanged, and output is not decoded again, so
// "%2541" gives "%41". A NUL as the second byte ends the number early, so "%4\0" gives byte 4.
// Bytes outside escapes pass through untouched. The s suffix keeps embedded NULs in the strings.
INSTANTIATE_TEST_SUITE_P(
    Table, URLDecodeTest,
    testing::Values(DecodeCase{"", ""},
                    DecodeCase{"a+b", "a+b"},
                    DecodeCase{"x%41y", "xAy"},
                    DecodeCase{"%c3%A9", "\xC3\xA9"},
                    DecodeCase{"%aF%Fa", "\xAF\xFA"},
                    DecodeCase{"%E9", "\xE9"},
                    DecodeCase{"a%00b", "a\0b"s},
                    DecodeCase{"a%", "a%"},
                    DecodeCase{"a%4", "a%4"},
                    DecodeCase{"a%%", "a%%"},
                    DecodeCase{"%2541", "%41"},
                    DecodeCase{"%4\0"s, "\x04"},
                    DecodeCase{"%0\0x"s, "\0x"s},
                    DecodeCase{"\xC3\xA9%20\xFF", "\xC3\xA9 \xFF"},
                    DecodeCase{"D:\\Music\\..%5C..%5Cx.mp3", "D:\\Music\\..\\..\\x.mp3"}));

struct InvalidCase {
    std::string input;
    std::string message;
};

class URLDecodeErrorTest : public testing::TestWithParam<InvalidCase> {};

TEST_P(URLDecodeErrorTest, RaisesConvertErrorNamingTheThreeBytes) {
    EXPECT_THAT([] { URLDecode(GetParam().input); }, testing::ThrowsMessage<ConvertError>(GetParam().message));
}

// The message shows '$' in place of the '%', followed by the two bytes after it as they stand. A
// sign, an "x", a blank or a leading NUL makes the pair invalid. In "%41%4 x" the first escape
// decodes before the second fails.
INSTANTIATE_TEST_SUITE_P(
    Table, URLDecodeErrorTest,
    testing::Values(InvalidCase{"%zz", R"("$zz" is an invalid integer)"},
                    InvalidCase{"%%41", R"("$%4" is an invalid integer)"},
                    InvalidCase{"%4g", R"("$4g" is an invalid integer)"},
                    InvalidCase{"%g4", R"("$g4" is an invalid integer)"},
                    InvalidCase{"%-1", R"("$-1" is an invalid integer)"},
                    InvalidCase{"%+1", R"("$+1" is an invalid integer)"},
                    InvalidCase{"%x1", R"("$x1" is an invalid integer)"},
                    InvalidCase{"%0x", R"("$0x" is an invalid integer)"},
                    InvalidCase{"% 41", R"("$ 4" is an invalid integer)"},
                    InvalidCase{"%4\xE9", "\"$4\xE9\" is an invalid integer"},
                    InvalidCase{"%\0" "1"s, R"("$\01" is an invalid integer)"},
                    InvalidCase{"%4\x07", R"("$4\x07" is an invalid integer)"},
                    InvalidCase{"%41%4 x", R"("$4 " is an invalid integer)"},
                    InvalidCase{"C:\\100% Hits\\a.mp3", R"("$ H" is an invalid integer)"}));

// A handler catching std::runtime_error or std::exception also catches ConvertError.
static_assert(std::is_base_of_v<std::runtime_error, ConvertError>,
              "a bad escape is a standard error, so that any recovery catches it");

}  // namespace
}  // namespace vorn
