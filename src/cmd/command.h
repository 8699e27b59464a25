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
#include "term/print_json.h"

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

// `value` as the run's JSON document on standard output: a record or a generic document
// (sys::Json), or a list of either, as term::printJSON writes it. A new type needs no line
// anywhere: a record writes itself from its field list.
template <term::PrintsAsJSON T>
void printJSON(const Context& ctx, const T& value) {
  term::printJSON(ctx.out(), value);
}

using Args = std::vector<std::string>;
using RunFunction = std::function<void(Context&, const cli::Command&, const Args&)>;

// The tree's handler for a run function: hands it the orvex run context.
cli::Handler handler(RunFunction run);

}  // namespace orvex::cmd
