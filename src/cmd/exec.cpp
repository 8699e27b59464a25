// `orvex exec`: runs one command inside a service's running container and passes its output
// and exit code on as if it had run here.
#include <string>

#include <fmt/format.h>

#include "cmd/command.h"
#include "cmd/commands.h"
#include "cmd/exec.h"
#include "cmd/fatal.h"
#include "cmd/root.h"
#include "sdk/client.h"
#include "sdk/records/exec.h"

namespace orvex::cmd {

int exitStatusOf(std::int64_t remoteExitCode) {
  if (remoteExitCode >= 0 && remoteExitCode <= 255) return static_cast<int>(remoteExitCode);
  return 1;
}

namespace {

struct ExecOptions {
  std::string service;
  std::string command;  // the words after the service joined by single blanks
};

void runExec(Context& ctx, const ExecOptions& opts) {
  sdk::Client client = ctx.newClient();
  sdk::ExecResult result = orFatal(client.Exec({.name = opts.service}, ctx.scope(), opts.command));
  if (ctx.jsonOutput) {
    printJSON(ctx, result);
  } else {
    // The remote command's own bytes, as a local command would have written them.
    ctx.out() << result.Stdout;
    ctx.out().flush();
    ctx.err() << result.Stderr;
  }
  ctx.exitStatus = exitStatusOf(result.ExitCode);
}

}  // namespace

std::unique_ptr<cli::Command> newExecCommand() {
  auto command = std::make_unique<Command>(ContextUse::Validate);
  command->use = "exec <service> -- <command...>";
  command->shortDescription = "Run a command in a running service container";
  command->examples =
      "orvex exec myapi -- ls -la /app\n"
      "orvex exec myapi -- cat /var/log/app.log\n"
      "orvex exec myapi --project backend -- env";
  command->args = cli::minimumNArgs(2);
  command->run = handler([](Context& ctx, const cli::Command&, const Args& args) {
    runExec(ctx, {.service = args[0],
                  .command = fmt::format("{}", fmt::join(args.begin() + 1, args.end(), " "))});
  });
  return command;
}

}  // namespace orvex::cmd
