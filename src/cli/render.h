// Rendering helpers shared inside orvex_cli.
#pragma once

#include <string>

#include "term/style.h"

namespace orvex::cli {

struct Flag;

// How a flag is presented: its help text without placeholder backquotes, the placeholder of
// its value (the word in backquotes, else its kind: "int", "string", "strings"; none for
// bools) and the note on a default worth showing ("(default 10)"), or empty.
struct FlagDisplay {
  std::string usage;
  std::string placeholder;
  std::string defaultNote;
};
FlagDisplay describeFlag(const Flag& flag);

// The ERROR block for `message`, drawn in `palette` (at level None: plain text).
std::string errorBlock(const std::string& message, const term::Palette& palette);

// Whether `message` is one of the parser's usage errors, which earn the "Try --help" line.
bool isUsageError(const std::string& message);

}  // namespace orvex::cli
