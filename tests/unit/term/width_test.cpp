#include "term/width.h"

#include <gtest/gtest.h>

namespace orvex::term {
namespace {

TEST(DisplayWidth, CountsColumnsOfUTF8WithoutEscapes) {
  struct Case {
    const char* text;
    int width;
  };
  const Case cases[] = {
      {"", 0},
      {"plain", 5},
      {"日本語", 6},                            // wide
      {"ｱ", 1},                                 // halfwidth katakana
      {"Ａ", 2},                                // fullwidth latin
      {"e\xCC\x81", 1},                         // e + combining acute
      {"●◐○✓✕▸…", 7},                           // glyphs of statuses and lists
      {"╭─┬╮│├┼┤╰┴╯", 11},                      // box drawing
      {"—", 1},                                 // em dash
      {"🚀", 2},                                 // emoji
      {"a\u200Bb", 2},                          // zero-width space
      {"\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", 4},  // thumbs up + skin tone modifier
      {"\x1b[1m\x1b[38;2;1;2;3mab\x1b[0m", 2},
      {"\x1b]8;;https://x.y/\x1b\\link\x1b]8;;\x1b\\", 4},  // hyperlink
      {"\x1b]0;title\a!", 1},
      {"\x1b[", 0},         // truncated sequence
      {"tab\tnl\n", 5},     // controls take no column
      {"\xFF\xC3", 2},      // malformed bytes: one column each
      {"\xE2\x82", 2},      // truncated sequence: one column per byte
      {"\xED\xA0\x80", 3},  // encoded surrogate is not UTF-8
  };
  for (const auto& c : cases) {
    EXPECT_EQ(displayWidth(c.text), c.width) << '"' << c.text << '"';
  }
}

// Printable ASCII is counted a word at a time: whatever the length and wherever another byte
// sits (inside a word, in the overlapping last word, in the bytes after the words), the plain
// run ends exactly there and the rest is measured as before.
TEST(DisplayWidth, PlainRunEndsAtTheFirstOtherByteAtAnyOffset) {
  struct Intruder {
    std::string text;
    int width;
  };
  const Intruder intruders[] = {
      {std::string(1, '\0'), 0},
      {"\x1f", 0},
      {"\x7f", 0},
      {"\x80", 1},
      {"\xC3\xA9", 1},
      {"日", 2},
      {"\x1b[1m", 0},
      {"\n", 0},
      {"\xFF", 1},
      {"\xE2\x80\x8B", 0},  // zero-width space
  };
  for (std::size_t length = 0; length <= 24; ++length) {
    // Both ends of the printable range count as plain.
    const std::string plain = std::string(length / 2, ' ') + std::string(length - length / 2, '~');
    EXPECT_EQ(printableASCIIPrefix(plain), length);
    EXPECT_EQ(displayWidth(plain), static_cast<int>(length));
    for (std::size_t at = 0; at <= length; ++at) {
      for (const Intruder& intruder : intruders) {
        const std::string text = plain.substr(0, at) + intruder.text + plain.substr(at);
        SCOPED_TRACE(testing::Message() << "length " << length << " at " << at << " byte "
                                        << int(static_cast<unsigned char>(intruder.text[0])));
        EXPECT_EQ(printableASCIIPrefix(text), at);
        EXPECT_EQ(displayWidth(text), static_cast<int>(length) + intruder.width);
      }
    }
  }
}

TEST(DisplayWidth, DecodesCodePoints) {
  std::string text = "a\xC3\xA9\xE2\x97\x8F\xF0\x9F\x9A\x80\xC0\xAF";
  std::size_t pos = 0;
  EXPECT_EQ(decodeUTF8(text, pos), U'a');
  EXPECT_EQ(decodeUTF8(text, pos), U'é');
  EXPECT_EQ(decodeUTF8(text, pos), U'●');
  EXPECT_EQ(decodeUTF8(text, pos), U'🚀');
  EXPECT_EQ(decodeUTF8(text, pos), U'\uFFFD');  // overlong "/"
  EXPECT_EQ(pos, text.size() - 1);
}

TEST(Padding, PadsByVisibleWidthAndNeverCuts) {
  EXPECT_EQ(padRight("ab", 5), "ab   ");
  EXPECT_EQ(padRight("日本", 5), "日本 ");
  EXPECT_EQ(padRight("\x1b[1mab\x1b[0m", 4), "\x1b[1mab\x1b[0m  ");
  EXPECT_EQ(padRight("toolongtext", 4), "toolongtext");
  EXPECT_EQ(padRight("", 0), "");
  EXPECT_EQ(padLeft("日本", 6), "  日本");
  EXPECT_EQ(padLeft("\x1b[1m42\x1b[0m", 4), "  \x1b[1m42\x1b[0m");
  EXPECT_EQ(padLeft("12345", 3), "12345");
}

TEST(StripEscapes, KeepsOnlyText) {
  EXPECT_EQ(stripEscapes("\x1b[38;5;36m● active\x1b[0m \x1b]8;;u\x07x\x1b]8;;\x07"), "● active x");
}

}  // namespace
}  // namespace orvex::term
