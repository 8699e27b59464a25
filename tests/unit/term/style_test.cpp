#include "term/style.h"

#include <gtest/gtest.h>

namespace orvex::term {
namespace {

struct DecisionCase {
  const char* name;
  ColorEnv env;
  ColorLevel expected;
};

// The cases fix an order of precedence: a non-empty NO_COLOR wins, then a force value other than
// "0", then CLICOLOR=0, then whether the output is a terminal. Forcing turns colour on, while
// COLORTERM and TERM still decide the depth.
TEST(ColorDecision, FollowsTerminalAndEnvironment) {
  auto env = [](bool tty, std::string noColor, std::string cliColor, std::string force,
                std::string colorTerm, std::string term) {
    // Filled by position, and five members are strings, so reordering ColorEnv would still compile
    // while feeding values to the wrong variables.
    return ColorEnv{tty, noColor, cliColor, force, colorTerm, term};
  };
  const DecisionCase cases[] = {
      {"terminal, plain TERM", env(true, "", "", "", "", "xterm"), ColorLevel::Basic16},
      {"terminal, 256color", env(true, "", "", "", "", "xterm-256color"), ColorLevel::Ansi256},
      {"terminal, truecolor", env(true, "", "", "", "truecolor", "xterm-256color"),
       ColorLevel::TrueColor},
      {"terminal, 24bit", env(true, "", "", "", "24bit", "xterm"), ColorLevel::TrueColor},
      {"terminal, direct TERM", env(true, "", "", "", "", "xterm-direct"), ColorLevel::TrueColor},
      {"terminal, other COLORTERM", env(true, "", "", "", "yes", "xterm"), ColorLevel::Ansi256},
      {"not a terminal", env(false, "", "", "", "truecolor", "xterm-256color"), ColorLevel::None},
      {"NO_COLOR", env(true, "1", "", "", "truecolor", "xterm"), ColorLevel::None},
      {"NO_COLOR empty is unset", env(true, "", "", "", "truecolor", "xterm"),
       ColorLevel::TrueColor},
      {"NO_COLOR beats force", env(true, "1", "", "1", "truecolor", "xterm"), ColorLevel::None},
      {"CLICOLOR=0", env(true, "", "0", "", "", "xterm"), ColorLevel::None},
      {"CLICOLOR=1 keeps terminal rule", env(false, "", "1", "", "", "xterm"), ColorLevel::None},
      {"dumb terminal", env(true, "", "", "", "", "dumb"), ColorLevel::None},
      {"force on a file", env(false, "", "", "1", "", ""), ColorLevel::Basic16},
      {"force keeps announced depth", env(false, "", "", "1", "truecolor", ""),
       ColorLevel::TrueColor},
      {"force beats CLICOLOR=0", env(false, "", "0", "1", "", "xterm-256color"),
       ColorLevel::Ansi256},
      {"force beats dumb", env(false, "", "", "yes", "", "dumb"), ColorLevel::Basic16},
      {"force of 0 forces nothing", env(false, "", "", "0", "truecolor", ""), ColorLevel::None},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decideColorLevel(c.env), c.expected) << c.name;
  }
}

TEST(ColorReduction, PicksNearestColourPerLevel) {
  constexpr RGB emerald = parseHex("#10B981");
  // Checked by the compiler, so parseHex must remain usable in constant expressions.
  static_assert(emerald == RGB{0x10, 0xB9, 0x81});
  EXPECT_EQ(foregroundCode(emerald, ColorLevel::TrueColor), "\x1b[38;2;16;185;129m");
  // Cube entries are 16 + 36r + 6g + b with steps 0, 95, 135, 175, 215, 255. Here 36 = 16 + 6*3 +
  // 2, which is 0,175,135.
  EXPECT_EQ(foregroundCode(emerald, ColorLevel::Ansi256), "\x1b[38;5;36m");  // 0,175,135
  EXPECT_EQ(foregroundCode(emerald, ColorLevel::None), "");

  // Greys land on the grey ramp, pure colours in the cube.
  EXPECT_EQ(nearest256(parseHex("#808080")), 244);
  // Black maps to the cube's 16 and not to 0, one of the first sixteen entries, which terminals
  // let users recolour.
  EXPECT_EQ(nearest256(parseHex("#000000")), 16);
  EXPECT_EQ(nearest256(parseHex("#FF0000")), 196);
  EXPECT_EQ(nearest256(parseHex("#F43F5E")), 203);  // 255,95,95

  struct Case {
    const char* hex;
    const char* code;
  };
  // Codes 30 to 37 are the normal colours and 90 to 97 the bright ones.
  const Case basic[] = {{"#F43F5E", "\x1b[91m"}, {"#64748B", "\x1b[90m"}, {"#475569", "\x1b[90m"},
                        {"#F59E0B", "\x1b[33m"}, {"#06B6D4", "\x1b[36m"}, {"#000000", "\x1b[30m"},
                        {"#FFFFFF", "\x1b[97m"}};
  for (const auto& c : basic) {
    EXPECT_EQ(foregroundCode(parseHex(c.hex), ColorLevel::Basic16), c.code) << c.hex;
  }
}

TEST(ColorReduction, MalformedHexIsBlack) {
  for (const char* hex : {"", "#12345", "#1234567", "#GGGGGG", "zz0000"}) {
    EXPECT_EQ(parseHex(hex), RGB{}) << hex;
  }
  // The leading # is optional. The outer parentheses keep the macro from splitting the braces at
  // their commas.
  EXPECT_EQ(parseHex("abcdef"), (RGB{0xAB, 0xCD, 0xEF}));
}

TEST(StyleRender, PlainAtLevelNone) {
  for (const Style& s : {successStyle, errorStyle, dimStyle, boldStyle, warnStyle, accentStyle,
                         titleStyle, borderStyle}) {
    EXPECT_EQ(s.render("two\nlines", ColorLevel::None), "two\nlines");
  }
}

TEST(StyleRender, WrapsEachLineAndReopensAfterNestedReset) {
  const Style title = Style().bold().foreground("#7C3AED");
  EXPECT_EQ(title.render("a", ColorLevel::TrueColor), "\x1b[1m\x1b[38;2;124;58;237ma\x1b[0m");
  // Each line is opened and reset on its own, so no style runs across a line break, and the empty
  // line gets no escapes.
  EXPECT_EQ(boldStyle.render("a\n\nb", ColorLevel::Basic16), "\x1b[1ma\x1b[0m\n\n\x1b[1mb\x1b[0m");
  EXPECT_EQ(boldStyle.render("", ColorLevel::TrueColor), "");
  EXPECT_EQ(Style().render("x", ColorLevel::TrueColor), "x");

  // The inner reset clears bold as well, so the outer style must open again before " b".
  std::string inner = accentStyle.render("in", ColorLevel::Basic16);
  EXPECT_EQ(boldStyle.render("a " + inner + " b", ColorLevel::Basic16),
            "\x1b[1ma \x1b[36min\x1b[0m\x1b[1m b\x1b[0m");
}

TEST(StyleRender, PaletteRendersAtItsLevel) {
  EXPECT_EQ(Palette().error("x"), "x");
  EXPECT_EQ(Palette(ColorLevel::Ansi256).error("x"), "\x1b[38;5;203mx\x1b[0m");
}

}  // namespace
}  // namespace orvex::term
