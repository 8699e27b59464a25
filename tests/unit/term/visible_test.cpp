// Hostile text from outside meets the terminal only with its controls made visible.
#include "term/visible.h"

#include <gtest/gtest.h>

namespace orvex::term {
namespace {

TEST(VisibleControls, HostileInputs) {
  struct Case {
    const char* label;
    // A std::string because one input holds a NUL: its explicit length of 7 keeps the bytes after
    // it, where a C string would stop.
    std::string in;
    std::string out;
    std::string outKeepingColour;  // empty: same as out
  };
  const Case cases[] = {
      {"plain text, wide and combining characters stay", "web-1 日本 é ●", "web-1 日本 é ●", ""},
      {"line feed and tab stay", "a\n\tb", "a\n\tb", ""},
      {"CSI clear screen and home", "x\x1b[2J\x1b[Hevil", "x\\x1b[2J\\x1b[Hevil", ""},
      {"OSC 52 clipboard write ended by BEL", "\x1b]52;c;ZXZpbA==\x07", "\\x1b]52;c;ZXZpbA==\\x07",
       ""},
      {"OSC window title ended by ST", "\x1b]0;pwned\x1b\\", "\\x1b]0;pwned\\x1b\\", ""},
      {"DCS", "\x1bP1$r\x1b\\", "\\x1bP1$r\\x1b\\", ""},
      {"BEL, BS, CR, DEL, NUL", std::string("a\x07\x08\r\x7f\0z", 7), "a\\x07\\x08\\x0d\\x7f\\x00z",
       ""},
      {"C1 CSI and OSC as UTF-8",
       "\xC2\x9B"
       "2J\xC2\x9D"
       "0;t",
       "\\u009b2J\\u009d0;t", ""},
      {"invalid UTF-8: lone continuation, overlong, truncated", "\x80 \xC0\xAF \xE6\x97",
       "\\x80 \\xc0\\xaf \\xe6\\x97", ""},
      {"a literal replacement character is text", "\xEF\xBF\xBD", "\xEF\xBF\xBD", ""},
      {"SGR colour kept only when asked", "\x1b[31mred\x1b[0m \x1b[1;38;5;2mb\x1b[m",
       "\\x1b[31mred\\x1b[0m \\x1b[1;38;5;2mb\\x1b[m", "\x1b[31mred\x1b[0m \x1b[1;38;5;2mb\x1b[m"},
      {"other CSI stays visible even with colour kept", "\x1b[2J\x1b[31", "\\x1b[2J\\x1b[31", ""},
      {"bidirectional embeddings, overrides and isolates",
       "https://e.test/\u202Etxt.exe \u202A\u202B\u202C\u202D \u2066\u2067\u2068\u2069",
       "https://e.test/\\u202etxt.exe \\u202a\\u202b\\u202c\\u202d \\u2066\\u2067\\u2068\\u2069",
       ""},
      {"marks beside them stay (LRM, RLM, word joiner)", "a\u200E\u200F\u2060\u2065b",
       "a\u200E\u200F\u2060\u2065b", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(visibleControls(c.in), c.out);
    // With colour kept, only complete SGR sequences pass through; "\x1b[31" lacks its final m and
    // is escaped like any other control.
    EXPECT_EQ(visibleControls(c.in, true), c.outKeepingColour.empty() ? c.out : c.outKeepingColour);
  }
  EXPECT_EQ(forStream("\x1b[2J", false), "\x1b[2J");  // not a terminal: byte-exact
  EXPECT_EQ(forStream("\x1b[2J", true), "\\x1b[2J");
}

// A value shown on one line keeps to it on a terminal; elsewhere it is written as it is.
TEST(VisibleControls, OneLineValues) {
  // Unlike visibleControls, this also writes the line feed as a backslash and an n; the tab stays,
  // since it does not end the line.
  EXPECT_EQ(visibleLine("web\n  ✓ Deployed\tx\x1b[2J\u202E"),
            "web\\n  ✓ Deployed\tx\\x1b[2J\\u202e");
  EXPECT_EQ(lineForStream("a\nb", true), "a\\nb");
  EXPECT_EQ(lineForStream("a\nb", false), "a\nb");
  // The same text through forStream keeps its line feed even on a terminal, so multi-line output
  // must go this way and single values through lineForStream.
  EXPECT_EQ(forStream("a\nb", true), "a\nb");
}

}  // namespace
}  // namespace orvex::term
