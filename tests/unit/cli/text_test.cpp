// Quoting as the %q of the messages: each kind of byte and rune, and text that is not UTF-8.
#include <gtest/gtest.h>

#include "cli/text.h"

namespace orvex::cli::text {
namespace {

// Feeds single strings to quote and compares the result with the expected escaped form. Each case
// stands alone and covers one class of input: named escapes, control characters, runes that do not
// print, printable text and malformed UTF-8, whose bytes are escaped one by one.
TEST(QuoteTest, EscapesAsPercentQ) {
  struct Case {
    const char* label;
    std::string in;
    std::string quoted;
  };
  // A literal is split after \xff because a hex escape swallows every hex digit that follows, so
  // "\xffc" would be one escape. The input with a zero byte needs an explicit length, or it would
  // end at that byte.
  const Case cases[] = {
      {"plain and empty", "", R"("")"},
      {"quote and backslash", "a\"b\\c", R"("a\"b\\c")"},
      {"named escapes", "\a\b\f\n\r\t\v", R"("\a\b\f\n\r\t\v")"},
      {"other C0 controls and DEL", std::string("\0\x01\x1b\x7f", 4), R"("\x00\x01\x1b\x7f")"},
      {"C1 control", "a\u009b2Jb", R"("a\u009b2Jb")"},
      {"invalid byte",
       "b\xff"
       "c",
       R"("b\xffc")"},
      {"C1 control and invalid byte together",
       "a\u009b2Jb\xff"
       "c",
       R"("a\u009b2Jb\xffc")"},
      {"right-to-left override and other formats", "x\u202Ey\u200Bz\uFEFF",
       R"("x\u202ey\u200bz\ufeff")"},
      {"spaces other than U+0020", "a\u00A0b\u2028c\u3000d", R"("a\u00a0b\u2028c\u3000d")"},
      {"printable Unicode stays", "é漢字😀 ", "\"é漢字😀 \""},
      {"private use and unassigned beyond the BMP", "\U000F0000\U000E0080",
       R"("\U000f0000\U000e0080")"},
      {"unassigned in the BMP", "\u0378", R"("\u0378")"},
      {"surrogate encoded as UTF-8", "\xed\xa0\x80", R"("\xed\xa0\x80")"},
      {"overlong form", "\xc0\xaf", R"("\xc0\xaf")"},
      {"past U+10FFFF", "\xf4\x90\x80\x80", R"("\xf4\x90\x80\x80")"},
      {"cut short at the end", "a\xe6\xbc", R"("a\xe6\xbc")"},
      {"lead byte then ASCII", "\xe6z", R"("\xe6z")"},
      {"replacement character itself is printable", "\uFFFD", "\"\uFFFD\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(quote(c.in), c.quoted);
  }
}

}  // namespace
}  // namespace orvex::cli::text
