// `orvex delete`: removes a service and its deployment for good, after a confirmation.
#include <fmt/format.h>

#include "cmd/command.h"
#include "cmd/commands.h"
#include "cmd/confirm.h"
#include "cmd/fatal.h"
#include "cmd/root.h"
#include "sdk/client.h"
#include "sdk/records/services.h"
#include "term/print.h"
#include "term/style.h"

namespace orvex::cmd {
namespace {

struct DeleteOptions {
  std::string name;
  bool yes = false;
};

void runDelete(Context& ctx, const DeleteOptions& opts) {
  // JSON mode skips the question just as --yes does, so the output holds the result document
  // without a prompt in front of it.
  if (!opts.yes && !ctx.jsonOutput) {
    std::string question = fmt::format("Delete service {}? This cannot be undone. [y/N] ",
                                       ctx.palette().bold(ctx.outLine(opts.name)));
    // A declined deletion returns normally, before a client is made or a delete request is sent.
    if (!confirmDeletion(ctx, question)) return;
  }
  sdk::Client client = ctx.newClient();
  // A failed request ends the run here, so both ways of printing below can count on a result.
  sdk::DeleteServiceResult result = orFatal(client.DeleteService({.name = opts.name}, ctx.scope()));
  if (ctx.jsonOutput) {
    printJSON(ctx, result);
    return;
  }
  // The message is the platform's text, so control characters in it are made visible on a
  // terminal.
  term::success(ctx.out(), ctx.palette(), ctx.outText(result.Message));
}

}  // namespace

std::unique_ptr<cli::Command> newDeleteCommand() {
  auto command = std::make_unique<Command>(ContextUse::Validate);
  command->use = "delete <name>";
  command->shortDescription = "Permanently delete a service and its deployment";
  command->examples = "orvex delete myapi\norvex delete myapi -y";
  command->args = exactArgs(1);
  command->flags().addBool("yes", 'y', false, "Skip confirmation prompt");
  command->run = handler([](Context& ctx, const cli::Command& cmd, const Args& args) {
    // `args[0]` exists because exactArgs(1) above requires the name.
    runDelete(ctx, {.name = args[0], .yes = cmd.getBool("yes")});
  });
  return command;
}

}  // namespace orvex::cmd
