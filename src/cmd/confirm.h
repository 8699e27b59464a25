// The confirmation before a deletion, shared by the commands that delete for good.
#pragma once

#include <string>

#include "cmd/context.h"

namespace orvex::cmd {

// Writes `question` to standard output and reads the answer from standard input: true when it
// is "y"; any other answer prints "  Cancelled" and gives false. Input that ends or cannot be
// read before an answer line fails the run, so that a script which forgot --yes does not pass
// as if the deletion had been declined.
bool confirmDeletion(Context& ctx, const std::string& question);

}  // namespace orvex::cmd
