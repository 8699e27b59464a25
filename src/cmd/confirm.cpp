/*
 * Asks for confirmation through the context's input and output and turns the reply into a bool,
 * ending the run when none could be read.
 */
#include "cmd/confirm.h"

#include "cmd/fatal.h"
#include "term/prompt.h"
#include "term/style.h"

namespace orvex::cmd {

bool confirmDeletion(Context& ctx, const std::string& question) {
  switch (term::confirm(ctx.in, ctx.out(), question)) {
    case term::Confirmation::Yes:
      return true;
    case term::Confirmation::No:
      ctx.out() << ctx.palette().dim("  Cancelled") << '\n';
      return false;
    // Leaves the switch for the fatal call, the one path without a return value.
    case term::Confirmation::NoAnswer:
      break;
  }
  fatal("No answer was read from standard input; pass --yes to delete without asking");
}

}  // namespace orvex::cmd
