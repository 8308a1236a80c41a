#include "vorn/charset.h"

#include <gtest/gtest.h>

#include <string>

#include "case_name.h"

namespace vorn {
namespace {

using namespace std::string_literals;

struct CharsetCase {
    const char* what;
    std::string body;
    std::string contentType;
    std::string text;
};

class DecodePageTextTest : public testing::TestWithParam<CharsetCase> {};

TEST_P(DecodePageTextTest, GivesUtf8) {
    EXPECT_EQ(DecodePageText(GetParam().body, GetParam().contentType), GetParam().text);
}

const std::string kEAcute = "\xC3\xA9";
const std::string kReplacement = "\xEF\xBF\xBD";

INSTANTIATE_TEST_SUITE_P(
    Declarations, DecodePageTextTest,
    testing::Values(
        CharsetCase{"header charset", "caf\xE9", "text/html; charset=ISO-8859-1", "caf" + kEAcute},
        CharsetCase{"header charset quoted and in capitals", "\x93q\x94",
                    "Text/HTML;CHARSET=\"Windows-1252\"", "\xE2\x80\x9Cq\xE2\x80\x9D"},
        CharsetCase{"header charset among other parameters", "caf\xE9",
                    "text/html; format=flowed; charset='latin1'", "caf" + kEAcute},
        CharsetCase{"header wins over meta", "<meta charset=\"utf-8\">caf\xE9",
                    "text/html; charset=iso-8859-1", "<meta charset=\"utf-8\">caf" + kEAcute},
        CharsetCase{"header UTF-8", "caf" + kEAcute, "text/html; charset=utf-8", "caf" + kEAcute},
        CharsetCase{"meta charset", "<head><meta charset=windows-1252>caf\xE9", "text/html",
                    "<head><meta charset=windows-1252>caf" + kEAcute},
        CharsetCase{"meta http-equiv content",
                    "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=ISO-8859-1\">\xE9",
                    "",
                    "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=ISO-8859-1\">" +
                        kEAcute},
        CharsetCase{"xml declaration", "<?xml version=\"1.0\" encoding='ISO-8859-1'?><a>\xE9</a>",
                    "application/xml",
                    "<?xml version=\"1.0\" encoding='ISO-8859-1'?><a>" + kEAcute + "</a>"},
        CharsetCase{"multi-byte charset through iconv", "\x82\xA0.mp3", "text/html; charset=Shift_JIS",
                    "\xE3\x81\x82.mp3"},
        CharsetCase{"latin1 label read as windows-1252", "it\x92s", "text/html; charset=iso-8859-1",
                    "it\xE2\x80\x99s"},
        CharsetCase{"meta claiming UTF-16 on an ASCII page", "<meta charset=utf-16>caf" + kEAcute, "",
                    "<meta charset=utf-16>caf" + kEAcute},
        CharsetCase{"no declaration, valid UTF-8 unchanged", "caf" + kEAcute + " \xF0\x9F\x8E\xB5", "",
                    "caf" + kEAcute + " \xF0\x9F\x8E\xB5"},
        CharsetCase{"no declaration, invalid UTF-8 read as windows-1252", "caf\xE9 \xC3\xA9", "text/html",
                    "caf" + kEAcute + " \xC3\x83\xC2\xA9"},
        CharsetCase{"no declaration, 0x80 to 0x9F are windows-1252's", "\x93it\x92s \x80\x85\x94", "",
                    "\xE2\x80\x9Cit\xE2\x80\x99s \xE2\x82\xAC\xE2\x80\xA6\xE2\x80\x9D"},
        CharsetCase{"overlong UTF-8 is no UTF-8", "\xC0\xAF", "", "\xC3\x80\xC2\xAF"},
        CharsetCase{"unknown header charset counts as none", "caf\xE9", "text/html; charset=x-no-such",
                    "caf" + kEAcute},
        CharsetCase{"unknown header charset, meta used", "<meta charset=\"windows-1252\">\x80",
                    "text/html; charset=x-no-such", "<meta charset=\"windows-1252\">\xE2\x82\xAC"},
        CharsetCase{"charset label with a path in it ignored", "caf" + kEAcute,
                    "text/html; charset=../../x", "caf" + kEAcute},
        CharsetCase{"invalid byte in declared UTF-8 replaced, rest kept", "a\xFF" "b" + kEAcute,
                    "text/html; charset=utf-8", "a" + kReplacement + "b" + kEAcute},
        CharsetCase{"ill-formed UTF-8, one U+FFFD per maximal subpart",
                    "\xE2\x82|\xF0\x9F\x8E|\xED\xA0\x80|\xC0\xAF|\xF4\x90\x80\x80|\xF0\x9F\x8E",
                    "text/html; charset=utf-8",
                    kReplacement + "|" + kReplacement + "|" + kReplacement + kReplacement + kReplacement + "|" +
                        kReplacement + kReplacement + "|" + kReplacement + kReplacement + kReplacement +
                        kReplacement + "|" + kReplacement},
        CharsetCase{"code point beyond U+10FFFF from the decoder", "\0\0\0A\0\x11\0\0\0\0\0B"s,
                    "text/html; charset=ucs-4", "A" + kReplacement + kReplacement + kReplacement + kReplacement + "B"},
        CharsetCase{"text cut inside a multi-byte character", "ab\x82", "text/html; charset=shift_jis",
                    "ab" + kReplacement},
        CharsetCase{"UTF-8 byte order mark dropped", "\xEF\xBB\xBF" "caf" + kEAcute, "",
                    "caf" + kEAcute},
        CharsetCase{"byte order mark wins over the header", "\xEF\xBB\xBF" "caf" + kEAcute,
                    "text/html; charset=iso-8859-1", "caf" + kEAcute},
        CharsetCase{"empty body", "", "text/html; charset=utf-8", ""}),
    test::CaseName<CharsetCase>);

TEST(DecodePageText, KeepsEveryLineOfALargePageWithBadBytesScattered) {
    std::string body;
    std::string expected;
    for (int i = 0; i < 20000; ++i) {
        body += "<a href=\"t" + std::to_string(i) + "\xFF.mp3\">\n";
        expected += "<a href=\"t" + std::to_string(i) + kReplacement + ".mp3\">\n";
    }
    EXPECT_EQ(DecodePageText(body, "text/html; charset=UTF-8"), expected);
}

}  // namespace
}  // namespace vorn
