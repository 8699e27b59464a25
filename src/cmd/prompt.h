#pragma once

#include <string>

#include "cli/command.h"

namespace orvex::cmd {

// Asks a yes/no question on the command's output and reads one answer line (at most 64 KiB)
// from standard input. Only "y", once trimmed and lower-cased, confirms; any other answer
// prints "  Cancelled" and returns false. Input that ends before an answer line cancels too.
bool confirm(cli::Command& command, const std::string& question);

}  // namespace orvex::cmd
