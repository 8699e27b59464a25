// What `template deploy` and the template listing take from outside: --var values (one per
// input line), answers to the variable prompts read from standard input, and descriptions cut
// to the listing's width. Every --var pair must come from one value with its key before the
// first "="; answers never hold a line feed nor exceed the answer limit; a cut description is
// never longer than the width plus the ellipsis, and splits no UTF-8 character.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "cmd/templates.h"
#include "term/prompt.h"

namespace {

bool startsCharacter(unsigned char c) {
  return (c & 0xC0) != 0x80;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);

  std::vector<std::string> vars;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) vars.push_back(line);
  auto parsed = orvex::cmd::parseTemplateVars(vars);
  if (parsed) {
    if (parsed->size() > vars.size()) std::abort();
    for (const auto& [key, value] : *parsed) {
      if (key.find('=') != std::string::npos) std::abort();
    }
  }

  std::istringstream in(text);
  std::size_t answers = 0;
  for (bool ended = true; ended && answers <= size;) {
    std::string answer = orvex::cmd::readAnswerLine(in, ended);
    ++answers;
    if (answer.find('\n') != std::string::npos) std::abort();
    if (answer.size() > orvex::term::kMaxAnswerLine) std::abort();
  }

  std::size_t width = size == 0 ? 0 : data[0] % 64;
  std::string cut = orvex::cmd::truncate(text, width);
  if (cut != text) {
    const std::string ellipsis = "…";
    if (cut.compare(cut.size() - ellipsis.size(), ellipsis.size(), ellipsis) != 0) std::abort();
    std::size_t kept = cut.size() - ellipsis.size();
    std::size_t limit = width == 0 ? 0 : width - 1;
    if (kept > limit || kept + 3 < limit) std::abort();
    // Backed off: to a character's start, unless three steps (or the start of the text) came
    // first in malformed text.
    if (kept < limit && !startsCharacter(static_cast<unsigned char>(text[kept])) &&
        kept + 3 != limit && kept != 0)
      std::abort();
  }
  return 0;
}
