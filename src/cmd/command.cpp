/*
 * Links the generic command tree to this layer: a `dynamic_cast` separates commands that declare a
 * context use from those that don't, and the handler wrapper turns the parser's run context into
 * `Context`.
 */
#include "cmd/command.h"

#include <utility>

namespace orvex::cmd {

ContextUse contextUseOf(const cli::Command& command) {
  if (const auto* declared = dynamic_cast<const Command*>(&command)) return declared->contextUse;
  return command.isHelpCommand() ? ContextUse::Quiet : ContextUse::Hint;
}

cli::Handler handler(RunFunction run) {
  return [run = std::move(run)](cli::RunContext& context, cli::Command& command, const Args& args) {
    run(Context::of(context), command, args);
  };
}

}  // namespace orvex::cmd
