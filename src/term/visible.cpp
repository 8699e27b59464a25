/*
 * Rewrites text so that control characters show up as escapes instead of acting on the terminal.
 * Both public functions run the same byte loop in visible() and differ in whether colour sequences
 * survive and whether a line feed is escaped.
 */
#include "term/visible.h"

#include <fmt/format.h>

#include "term/width.h"

namespace orvex::term {
namespace {

// Length of a complete SGR sequence at `pos` (ESC [ params m), or 0 when there is none.
std::size_t sgrLength(std::string_view text, std::size_t pos) {
  // The caller has already matched the ESC at `pos`. The shortest match is ESC [ m, length 3.
  if (pos + 2 >= text.size() || text[pos + 1] != '[') return 0;
  for (std::size_t i = pos + 2; i < text.size(); ++i) {
    char c = text[i];
    if (c == 'm') return i - pos + 1;
    if ((c < '0' || c > '9') && c != ';') return 0;
  }
  return 0;
}

bool isBidiControl(char32_t cp) {
  return (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069);
}

std::string visible(std::string_view text, bool keepColour, bool oneLine) {
  if (printableASCIIPrefix(text) == text.size()) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    auto byte = static_cast<unsigned char>(text[pos]);
    // Must come before the next test, which lets line feeds through; tabs are kept in both modes.
    if (byte == '\n' && oneLine) {
      out += "\\n";
      ++pos;
      continue;
    }
    if (byte == '\n' || byte == '\t' || (byte >= 0x20 && byte < 0x7F)) {
      out += text[pos++];
      continue;
    }
    // An ESC that starts no complete colour sequence falls through and is written as \x1b.
    if (byte == 0x1B && keepColour) {
      if (std::size_t length = sgrLength(text, pos)) {
        out.append(text.substr(pos, length));
        pos += length;
        continue;
      }
    }
    if (byte < 0x80) {  // C0 controls and DEL
      out += fmt::format("\\x{:02x}", byte);
      ++pos;
      continue;
    }
    std::size_t start = pos;
    char32_t cp = decodeUTF8(text, pos);
    // U+FFFD may also be genuine text, so the source bytes tell it apart from a decoding failure.
    bool replacement = cp == 0xFFFD && text.substr(start, pos - start) != "\xEF\xBF\xBD";
    if (replacement) {
      out += fmt::format("\\x{:02x}", byte);  // one byte that is not UTF-8
    } else if ((cp >= 0x80 && cp <= 0x9F) || isBidiControl(cp)) {
      out += fmt::format("\\u{:04x}", static_cast<unsigned>(cp));
    } else {
      out.append(text.substr(start, pos - start));
    }
  }
  return out;
}

}  // namespace

std::string visibleControls(std::string_view text, bool keepColour) {
  return visible(text, keepColour, false);
}

std::string visibleLine(std::string_view text) {
  return visible(text, false, true);
}

}  // namespace orvex::term
