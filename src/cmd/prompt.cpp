/*
 * Asks on the command's output, reads the answer from standard input byte by byte into a bounded
 * buffer, and accepts it only when a newline ended it, it was not overlong and it trims to "y".
 */
#include "cmd/prompt.h"

#include <algorithm>
#include <iostream>

#include "term/style.h"

namespace orvex::cmd {
namespace {

constexpr size_t kMaxAnswer = 64 * 1024;

std::string trimLower(const std::string& text) {
  auto space = [](unsigned char c) { return std::isspace(c) != 0; };
  auto begin = std::find_if_not(text.begin(), text.end(), space);
  auto end = std::find_if_not(text.rbegin(), text.rend(), space).base();
  // For a text of spaces alone, begin is at its end and end at its start, hence the comparison.
  std::string out = begin < end ? std::string(begin, end) : "";
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

}  // namespace

bool confirm(cli::Command& command, const std::string& question) {
  std::ostream& out = command.out();
  out << question << std::flush;
  std::string line;
  bool answered = false;
  bool tooLong = false;
  for (int c; (c = std::cin.get()) != EOF;) {
    if (c == '\n') {
      answered = true;
      break;
    }
    // Bytes past the limit are still read up to the newline, so they do not become the next
    // answer.
    if (line.size() < kMaxAnswer) {
      line.push_back(static_cast<char>(c));
    } else {
      tooLong = true;  // an overlong line is no answer
    }
  }
  if (answered && !tooLong && trimLower(line) == "y") return true;
  if (!answered) out << '\n';  // the prompt left the cursor mid-line
  out << term::dimStyle("  Cancelled") << '\n';
  return false;
}

}  // namespace orvex::cmd
