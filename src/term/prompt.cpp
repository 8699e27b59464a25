/*
 * Asks a question on one stream and reads the answer from another, byte by byte, so that input
 * after the line feed is left for later readers.
 */
#include "term/prompt.h"

#include <string>

#include "term/text.h"

namespace orvex::term {

Confirmation confirm(std::istream& in, std::ostream& out, std::string_view prompt) {
  out << prompt << std::flush;

  std::string line;
  bool gotLine = false;
  for (int c; (c = in.get()) != std::istream::traits_type::eof();) {
    // Set before the line feed test, so an empty line is No, not NoAnswer.
    gotLine = true;
    if (c == '\n') break;
    if (line.size() == kMaxAnswerLine) return Confirmation::No;
    line += static_cast<char>(c);
  }
  if (!gotLine) {
    out << '\n' << std::flush;
    return Confirmation::NoAnswer;
  }

  std::string_view answer = trimASCIISpace(line);
  return answer == "y" || answer == "Y" ? Confirmation::Yes : Confirmation::No;
}

}  // namespace orvex::term
