#include "term/prompt.h"

#include <string>

namespace orvex::term {
namespace {

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

}  // namespace

Confirmation confirm(std::istream& in, std::ostream& out, std::string_view prompt) {
  out << prompt << std::flush;

  std::string line;
  bool gotLine = false;
  for (int c; (c = in.get()) != std::istream::traits_type::eof();) {
    gotLine = true;
    if (c == '\n') break;
    if (line.size() == kMaxAnswerLine) return Confirmation::No;
    line += static_cast<char>(c);
  }
  if (!gotLine) {
    out << '\n' << std::flush;
    return Confirmation::Cancelled;
  }

  std::size_t begin = 0, end = line.size();
  while (begin < end && isSpace(line[begin])) ++begin;
  while (end > begin && isSpace(line[end - 1])) --end;
  std::string_view answer = std::string_view(line).substr(begin, end - begin);
  return answer == "y" || answer == "Y" ? Confirmation::Yes : Confirmation::No;
}

}  // namespace orvex::term
