/*
 * Measures, strips and pads UTF-8 text by walking it byte by byte. displayWidth skips an escape
 * sequence by the length escapeSequenceLength gives, and otherwise passes what decodeUTF8 returns
 * to codePointWidth, which searches tables of code point ranges. padLeft and padRight build on
 * that width, while padChars counts code points instead. Both scanners move at least one byte
 * forward, even on malformed input, so the loops over them end.
 */
#include "term/width.h"

#include "term/printable.h"

#include <algorithm>
#include <iterator>

namespace orvex::term {
namespace {

// Both ends belong to the range.
struct CodeRange {
  char32_t first;
  char32_t last;
};

#include "term/width_table.inc"

// Finds the first range that starts after `cp`; only the one before it can hold `cp`. The table
// must be sorted and free of overlaps. With 10–20 and 30–40, 25 lands on the second range, and the
// first ends at 20, so the answer is false.
bool inTable(const CodeRange* begin, const CodeRange* end, char32_t cp) {
  const CodeRange* it =
      std::upper_bound(begin, end, cp, [](char32_t v, const CodeRange& r) { return v < r.first; });
  return it != begin && cp <= std::prev(it)->last;
}

}  // namespace

bool isPrintable(char32_t cp) {
  return inTable(std::begin(kPrintable), std::end(kPrintable), cp);
}

int codePointWidth(char32_t cp) {
  if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) return 0;
  // Combining marks start at U+0300, so Latin text is answered without a table search.
  if (cp < 0x300) return 1;
  // Searched before the wide table: a code point found in both counts as 0.
  if (inTable(std::begin(kZeroWidth), std::end(kZeroWidth), cp)) return 0;
  if (inTable(std::begin(kWide), std::end(kWide), cp)) return 2;
  return 1;
}

char32_t decodeUTF8(std::string_view text, std::size_t& pos) {
  constexpr char32_t kReplacement = 0xFFFD;
  auto lead = static_cast<unsigned char>(text[pos]);
  std::size_t length = 0;
  char32_t cp = 0;
  // The smallest code point that needs this length; a lower result means an overlong form.
  char32_t minimum = 0;
  if (lead < 0x80) {
    ++pos;
    return lead;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, cp = lead & 0x1F, minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, cp = lead & 0x0F, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, cp = lead & 0x07, minimum = 0x10000;
  } else {
    ++pos;
    return kReplacement;
  }
  if (pos + length > text.size()) {
    ++pos;
    return kReplacement;
  }
  for (std::size_t i = 1; i < length; ++i) {
    auto c = static_cast<unsigned char>(text[pos + i]);
    if (!isUTF8Continuation(c)) {
      ++pos;
      return kReplacement;
    }
    // Each byte adds six bits: E2 97 8F gives 0x2, then 0x97, then 0x25CF (●).
    cp = (cp << 6) | (c & 0x3F);
  }
  // Overlong forms, UTF-16 surrogates and values past U+10FFFF are not UTF-8.
  if (cp < minimum || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
    // One byte is skipped, not the whole sequence, so the rest is decoded afresh: E0 80 80 yields
    // three replacements.
    ++pos;
    return kReplacement;
  }
  pos += length;
  return cp;
}

std::size_t escapeSequenceLength(std::string_view text, std::size_t pos) {
  std::size_t i = pos + 1;
  if (i >= text.size()) return 1;
  char kind = text[i++];
  if (kind == '[') {
    // Parameter bytes, intermediate bytes, one final byte.
    while (i < text.size() && text[i] >= 0x30 && text[i] <= 0x3F) ++i;
    while (i < text.size() && text[i] >= 0x20 && text[i] <= 0x2F) ++i;
    // A byte that cannot end the sequence is left to the caller as ordinary text.
    if (i < text.size() && text[i] >= 0x40 && text[i] <= 0x7E) ++i;
    return i - pos;
  }
  if (kind == ']' || kind == 'P' || kind == 'X' || kind == '^' || kind == '_') {
    // A string ended by BEL or by the string terminator ESC \.
    while (i < text.size()) {
      if (text[i] == '\a') return i + 1 - pos;
      if (text[i] == '\x1b' && i + 1 < text.size() && text[i + 1] == '\\') return i + 2 - pos;
      ++i;
    }
    return i - pos;
  }
  // ESC, intermediate bytes, one final byte (ESC 7, ESC ( B, …).
  i = pos + 1;
  while (i < text.size() && text[i] >= 0x20 && text[i] <= 0x2F) ++i;
  if (i < text.size() && text[i] >= 0x30 && text[i] <= 0x7E) ++i;
  return i - pos;
}

namespace {

bool isPrintableASCII(char c) {
  return c >= 0x20 && c < 0x7F;
}

}  // namespace

int displayWidth(std::string_view text) {
  std::size_t pos = printableASCIIPrefix(text);
  if (pos == text.size()) return static_cast<int>(pos);
  int width = static_cast<int>(pos);
  while (pos < text.size()) {
    if (isPrintableASCII(text[pos])) {
      ++width;
      ++pos;
      continue;
    }
    if (text[pos] == '\x1b') {
      pos += escapeSequenceLength(text, pos);
      continue;
    }
    width += codePointWidth(decodeUTF8(text, pos));
  }
  return width;
}

std::string stripEscapes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (text[pos] == '\x1b') {
      pos += escapeSequenceLength(text, pos);
    } else {
      out += text[pos++];
    }
  }
  return out;
}

std::string padRight(std::string_view text, int width) {
  std::string out(text);
  int missing = width - displayWidth(text);
  if (missing > 0) out.append(static_cast<std::size_t>(missing), ' ');
  return out;
}

std::string padChars(std::string_view text, std::size_t width) {
  std::size_t count = 0;
  // Counts the bytes that start a code point.
  for (char c : text) count += isUTF8Continuation(static_cast<unsigned char>(c)) ? 0 : 1;
  std::string padded(text);
  if (count < width) padded.append(width - count, ' ');
  return padded;
}

std::string padLeft(std::string_view text, int width) {
  int missing = width - displayWidth(text);
  // Clamped before the cast, since a negative count would turn into a huge size.
  std::string out(static_cast<std::size_t>(std::max(missing, 0)), ' ');
  out += text;
  return out;
}

}  // namespace orvex::term
