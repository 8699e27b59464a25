/*
 * Checks that words are packed greedily into lines measured in display columns, not bytes.
 */
#include "term/wrap.h"

#include <gtest/gtest.h>

namespace orvex::term {
namespace {

using Lines = std::vector<std::string>;

TEST(WrapWords, BreaksAtSpacesWithinTheWidth) {
  EXPECT_EQ(wrapWords("API key (overrides config)", 12),
            (Lines{"API key", "(overrides", "config)"}));
  EXPECT_EQ(wrapWords("fits exactly", 12), (Lines{"fits exactly"}));
  // A word wider than the limit is never split; it overflows on a line of its own.
  EXPECT_EQ(wrapWords("a extraordinarily b", 5), (Lines{"a", "extraordinarily", "b"}));
  EXPECT_EQ(wrapWords("日本 日本 日本", 10), (Lines{"日本 日本", "日本"}));  // wide: 2 columns each
  EXPECT_EQ(wrapWords("\x1b[2mdim text\x1b[0m here", 8),
            (Lines{"\x1b[2mdim text\x1b[0m", "here"}));  // escapes take no columns
  // Width 0 turns wrapping off.
  EXPECT_EQ(wrapWords("no width given", 0), (Lines{"no width given"}));
}

}  // namespace
}  // namespace orvex::term
