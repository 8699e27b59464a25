/*
 * Fills lines greedily: a word joins the current line if it fits after one space, otherwise it
 * opens the next; text that fits whole returns verbatim.
 */
#include "term/wrap.h"

#include "term/width.h"

namespace orvex::term {

std::vector<std::string> wrapWords(std::string_view text, int width) {
  if (width <= 0 || displayWidth(text) <= width) return {std::string(text)};
  std::vector<std::string> lines;
  std::string line;
  int lineWidth = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find(' ', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view word = text.substr(pos, end - pos);
    int wordWidth = displayWidth(word);
    // At width 5, "ab cde" needs 2 + 1 + 3 = 6 and breaks. A line of width 0 is not pushed, so an
    // overlong first word leaves no blank line.
    if (lineWidth > 0 && lineWidth + 1 + wordWidth > width) {
      lines.push_back(std::move(line));
      line.clear();
      lineWidth = 0;
    }
    // A line holding just escape codes has width 0 but still needs its space.
    if (lineWidth > 0 || !line.empty()) {
      line += ' ';
      ++lineWidth;
    }
    line.append(word);
    lineWidth += wordWidth;
    pos = end + 1;
  }
  lines.push_back(std::move(line));
  return lines;
}

}  // namespace orvex::term
