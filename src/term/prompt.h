// A yes/no confirmation read as one line from a stream (no terminal needed, so scripts can
// answer it through a pipe).
#pragma once

#include <istream>
#include <ostream>
#include <string_view>

namespace orvex::term {

enum class Confirmation {
  Yes,       // the answer line was "y"
  No,        // any other answer line
  NoAnswer,  // the input ended or failed before an answer line
};

// Answer lines longer than this are refused (answered No) without being read further.
inline constexpr std::size_t kMaxAnswerLine = 64 * 1024;

// Writes `prompt` as given (no line end added) to `out`, flushes it, and reads one line from
// `in`. Yes only when that line, trimmed of white space (including a "\r" before the line feed)
// and lower-cased, is exactly "y"; "yes" and the empty line are No. A last line without a line
// feed still counts as an answer. On NoAnswer a line feed is written to `out` so that what
// follows starts on a new line.
Confirmation confirm(std::istream& in, std::ostream& out, std::string_view prompt);

}  // namespace orvex::term
