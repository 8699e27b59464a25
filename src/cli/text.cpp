#include "cli/text.h"

#include <algorithm>
#include <cctype>

#include <fmt/format.h>

#include "term/printable.h"
#include "term/width.h"

namespace orvex::cli::text {

// A backslash before '"' and before a backslash; \a \b \f \n \r \t \v; \xNN for other bytes
// below 0x20, for 0x7F and for each byte that starts no valid UTF-8 sequence; \uNNNN or \UNNNNNNNN
// for other runes that are not printable (C1 controls, formats such as U+202E, spaces but U+0020,
// unassigned and private-use code points); printable runes as they are.
std::string quote(std::string_view s) {
  // The controls with a letter of their own, and those letters.
  constexpr std::string_view kNamed = "\a\b\f\n\r\t\v";
  constexpr std::string_view kLetters = "abfnrtv";
  std::string out = "\"";
  for (size_t i = 0; i < s.size();) {
    size_t start = i;
    char32_t r = term::decodeUTF8(s, i);
    std::string_view bytes = s.substr(start, i - start);
    // A byte that starts no valid sequence (a real U+FFFD takes three).
    if (r == 0xFFFD && bytes.size() == 1) {
      out += fmt::format("\\x{:02x}", static_cast<unsigned char>(bytes[0]));
      continue;
    }
    size_t named = r < 0x80 ? kNamed.find(static_cast<char>(r)) : std::string_view::npos;
    if (r == '"' || r == '\\') {
      out += '\\';
      out += static_cast<char>(r);
    } else if (term::isPrintable(r)) {
      out += bytes;
    } else if (named != std::string_view::npos) {
      out += '\\';
      out += kLetters[named];
    } else if (r < ' ' || r == 0x7F) {
      out += fmt::format("\\x{:02x}", static_cast<unsigned>(r));
    } else if (r < 0x10000) {
      out += fmt::format("\\u{:04x}", static_cast<unsigned>(r));
    } else {
      out += fmt::format("\\U{:08x}", static_cast<unsigned>(r));
    }
  }
  out += '"';
  return out;
}

int levenshtein(std::string_view a, std::string_view b) {
  auto lower = [](char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  };
  std::vector<int> previous(b.size() + 1), current(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) previous[j] = static_cast<int>(j);
  for (size_t i = 1; i <= a.size(); ++i) {
    current[0] = static_cast<int>(i);
    for (size_t j = 1; j <= b.size(); ++j) {
      int cost = lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1;
      current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + cost});
    }
    std::swap(previous, current);
  }
  return previous[b.size()];
}

std::vector<std::string> lines(std::string_view s) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < s.size()) {
    size_t end = s.find('\n', start);
    if (end == std::string_view::npos) end = s.size();
    out.emplace_back(s.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

}  // namespace orvex::cli::text
