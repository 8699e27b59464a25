// Line splitting: the count of lines follows the count of line feeds, so framing and styling
// keep empty and trailing lines.
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "term/text.h"

namespace orvex::term {
namespace {

TEST(SplitLinesTest, NLineFeedsGiveNPlusOneLines) {
  using Lines = std::vector<std::string_view>;
  EXPECT_EQ(splitLines(""), Lines{""});
  EXPECT_EQ(splitLines("one"), Lines{"one"});
  EXPECT_EQ(splitLines("a\nb"), (Lines{"a", "b"}));
  EXPECT_EQ(splitLines("a\n"), (Lines{"a", ""}));
  EXPECT_EQ(splitLines("\n\nb"), (Lines{"", "", "b"}));
  EXPECT_EQ(splitLines("a\r\nb"), (Lines{"a\r", "b"}));  // only line feeds cut
}

}  // namespace
}  // namespace orvex::term
