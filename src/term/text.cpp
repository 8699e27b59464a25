/*
 * Small helpers that work on bytes; the trimmed text and the split lines are views, so the
 * caller's text must outlive them.
 */
#include "term/text.h"

#include <algorithm>
#include <cctype>

namespace orvex::term {

std::string_view trimASCIISpace(std::string_view text) {
  // The cast matters because std::isspace is undefined for negative values, which bytes from 0x80
  // up have where char is signed.
  auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return text;
}

std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (true) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      lines.push_back(text.substr(start));
      return lines;
    }
    lines.push_back(text.substr(start, end - start));
    // After a trailing line feed start equals text.size(), which substr accepts, giving the final
    // empty line.
    start = end + 1;
  }
}

std::string lowerASCII(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

}  // namespace orvex::term
