// An orvex command: a command of the tree that also declares what the root's pre-run hook does
// before its handler runs, and the binding of a run function over the run context.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cmd/context.h"
#include "cmd/fatal.h"
#include "term/print.h"

namespace orvex::cmd {

// What the pre-run hook does before a command runs, after resolving the configuration.
enum class ContextUse {
  Quiet,     // nothing more: no hint line, no validation
  Hint,      // prints the context hint line (not in JSON mode)
  Validate,  // prints the hint line and checks the configured workspace and project exist
};

class Command : public cli::Command {
 public:
  explicit Command(ContextUse use) : contextUse(use) {}
  const ContextUse contextUse;
};

// What `command` declares; the parser's built-ins declare nothing of ours: `help` is quiet,
// the hidden `man` command shows the hint line.
ContextUse contextUseOf(const cli::Command& command);

// `value` as the run's JSON document on standard output; a value that cannot be encoded
// fails the run instead of printing nothing. Defined in print_json.cpp for each type the
// commands print (a new type is one line there), so that a command needs no JSON library.
template <typename T>
void printJSON(const Context& ctx, const T& value);

using Args = std::vector<std::string>;
using RunFunction = std::function<void(Context&, const cli::Command&, const Args&)>;

// The tree's handler for a run function: hands it the orvex run context.
cli::Handler handler(RunFunction run);

}  // namespace orvex::cmd
