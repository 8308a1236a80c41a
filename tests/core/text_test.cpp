/*
 * Tests that ReplaceAll works left to right, never rescans replaced text, matches case-sensitively
 * and ignores an empty pattern.
 */
#include "vorn/text.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

TEST(ReplaceAll, ReplacesEveryOccurrenceInOnePassWithoutOverlap) {
    EXPECT_EQ(ReplaceAll("a&amp;b&amp;c", "&amp;", "&"), "a&b&c");
    EXPECT_EQ(ReplaceAll("&amp;amp;", "&amp;", "&"), "&amp;");
    // In "aaa" the first two letters match, and the one a left over cannot, giving "ba".
    EXPECT_EQ(ReplaceAll("aaa", "aa", "b"), "ba");
    EXPECT_EQ(ReplaceAll("https://h/https://x", "https://", "http://"), "http://h/http://x");
    EXPECT_EQ(ReplaceAll("a&b", "&", "&&"), "a&&b");
}

TEST(ReplaceAll, LeavesTextWithoutThePatternAsItIs) {
    EXPECT_EQ(ReplaceAll("HTTPS://h", "https://", "http://"), "HTTPS://h");
    EXPECT_EQ(ReplaceAll("", "x", "y"), "");
    EXPECT_EQ(ReplaceAll("abc", "", "y"), "abc");
}

}  // namespace
}  // namespace vorn
