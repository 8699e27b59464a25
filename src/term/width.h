// Display width of terminal text: how many columns UTF-8 text occupies once its escape
// sequences (colours, cursor moves, hyperlinks) are left out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace orvex::term {

// Columns of one code point: 0 for controls, combining marks and other zero-width characters,
// 2 for East Asian wide and fullwidth characters (CJK, most emoji), 1 for everything else,
// including box drawing and the ambiguous-width glyphs such as ● ◐ ○ ▸ ….
int codePointWidth(char32_t cp);

// Whether `byte` continues a UTF-8 sequence (10xxxxxx) rather than starting a code point.
constexpr bool isUTF8Continuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

// The code point starting at byte `pos` of `text`, advancing `pos` past it. A malformed or
// truncated sequence yields U+FFFD and advances by one byte. Requires pos < text.size().
char32_t decodeUTF8(std::string_view text, std::size_t& pos);

// Bytes of the escape sequence starting at `pos` (text[pos] == '\x1b'): CSI (ESC [ … final),
// OSC and other string sequences (ESC ] … BEL or ESC \), and the short ESC forms. An
// unterminated sequence runs to the end of the text.
std::size_t escapeSequenceLength(std::string_view text, std::size_t pos);

// Bytes at the start of `text` that are printable ASCII (0x20 to 0x7E), each one column wide:
// all of it for most names and slugs. Checked a machine word at a time (inline: it is called
// for every cell of a table).
inline std::size_t printableASCIIPrefix(std::string_view text) {
  constexpr std::uint64_t kOnes = 0x0101010101010101, kHighBits = 0x8080808080808080;
  // Whether the eight bytes at `at` are all printable ASCII. A byte below 0x20 borrows when
  // 0x20 is taken from it, and one from 0x7F on sets its high bit when 1 is added or has it
  // already; a carry or borrow crossing into the next byte only ever starts at such a byte.
  auto printableWord = [](const char* at) {
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    const std::uint64_t below = (word - kOnes * 0x20) & ~word;
    const std::uint64_t above = (word + kOnes) | word;
    return ((below | above) & kHighBits) == 0;
  };
  const char* const p = text.data();
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i + 8 <= n && printableWord(p + i)) i += 8;
  // The last bytes as one word that overlaps the ones checked.
  if (i < n && n >= 8 && i + 8 > n && printableWord(p + n - 8)) return n;
  while (i < n && p[i] >= 0x20 && p[i] < 0x7F) ++i;
  return i;
}

// Columns `text` occupies: the sum of its code points' widths, escape sequences excluded.
// Line breaks count as zero; callers measure multi-line text line by line.
int displayWidth(std::string_view text);

// `text` without its escape sequences.
std::string stripEscapes(std::string_view text);

// `text` followed by spaces up to `width` columns of display width; unchanged (never cut)
// when it is already as wide or wider.
std::string padRight(std::string_view text, int width);

// `text` padded with blanks to `width` code points, as a printf-style field width counts. The
// escape codes of a styled text count too, so a styled field takes no padding when colour is
// on.
std::string padChars(std::string_view text, std::size_t width);

// Spaces up to `width` columns followed by `text` (right-aligned); unchanged when as wide or
// wider.
std::string padLeft(std::string_view text, int width);

}  // namespace orvex::term
