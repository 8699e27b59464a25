// `orvex status NAME`: the one-service view without usage tips.
#include <memory>

#include "cmd/command.h"
#include "cmd/commands.h"
#include "cmd/fatal.h"
#include "cmd/root.h"
#include "cmd/service_detail.h"

namespace orvex::cmd {

// Builds the `status` command, which shows one named service through the same view as `service
// NAME`. A run turns the flags into view options, checks that log filters have a log section to
// act on, and hands both name and options to inspectService. A failure in either of the first two
// steps ends the run before the service is looked up.
std::unique_ptr<cli::Command> newStatusCommand() {
  auto command = std::make_unique<Command>(ContextUse::Validate);
  command->use = "status <name>";
  command->shortDescription =
      "Get service details with optional logs and CPU/memory/network metrics";
  command->examples =
      "# Show service status\n"
      "orvex status myapi\n"
      "\n"
      "# Include build and runtime logs\n"
      "orvex status myapi --build-logs 50 --runtime-logs 100\n"
      "\n"
      "# Include usage metrics for the last hour\n"
      "orvex status myapi --metrics 1h\n"
      "\n"
      "# Include usage metrics for the last 24 hours\n"
      "orvex status myapi --metrics 24h\n"
      "\n"
      "# Filter runtime logs from the last hour\n"
      "orvex status myapi --runtime-logs 100 --log-query timeout --since 1h\n"
      "\n"
      "# Show everything including env vars\n"
      "orvex status myapi -e --build-logs 20 --runtime-logs 50 --metrics 7d";
  // The handler reads args[0] without a test and relies on this check.
  command->args = exactArgs(1);
  // There is no --template here, and the shared option reader takes a missing flag as false.
  cli::FlagSet& flags = command->flags();
  flags.addBool("env", 'e', false, "Show environment variables");
  // Counts out of range are clamped when read, not refused: 900 becomes 500 and -5 becomes 0.
  flags.addInt("build-logs", 0, 0, "Include N build log lines (max 500)");
  flags.addInt("deploy-logs", 0, 0, "Alias for --build-logs").hidden = true;
  flags.addInt("runtime-logs", 0, 0, "Include N runtime log lines (max 500)");
  flags.addText("metrics", 0, "", "Include CPU/memory/network metrics: 1h, 6h, 24h, 7d, 30d");
  flags.addText("log-query", 0, "", "Filter included logs by text query");
  flags.addText("since", 0, "",
                "Filter included logs from this time (RFC3339 or relative duration like 1h)");
  flags.addText("until", 0, "",
                "Filter included logs until this time (RFC3339 or relative duration like 30m)");
  command->run = handler([](Context& ctx, const cli::Command& cmd, const Args& args) {
    inspectOptions options = orFatal(inspectOptionsFromCommand(ctx, cmd));
    orFatal(validateInspectOptions(options));
    inspectService(ctx, args[0], options, false);
  });
  return command;
}

}  // namespace orvex::cmd
