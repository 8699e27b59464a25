// The one-service view that `status NAME` and `service NAME` show: a boxed block of the
// service's settings, status, endpoint, ports, source and environment, followed on request by
// its recent build and runtime logs, its metrics and the outputs of the template it came from.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command.h"
#include "cmd/context.h"
#include "cmd/logs.h"
#include "sdk/pending.h"
#include "sdk/records/services.h"
#include "sdk/records/templates.h"
#include "sys/error.h"

namespace orvex::sdk {
class Client;  // sdk/client.h
}

namespace orvex::cmd {

// The options of the view.
struct inspectOptions {
  bool env = false;
  bool template_ = false;        // --template; false on a command without that flag
  std::int64_t buildLogs = 0;    // 0..500
  std::int64_t runtimeLogs = 0;  // 0..500
  std::string metrics;           // a range word, trimmed; empty: no metrics
  logFilterOptions logFilters;
};

// The options as given to `command`: --build-logs, or --deploy-logs when that is 0, both log
// counts clamped to 0..500, --metrics trimmed, the log filters read and normalised against the
// run's clock ("invalid --since: …" and the like). A flag the command lacks reads as false.
Result<inspectOptions> inspectOptionsFromCommand(const Context& ctx, const cli::Command& command);

// Log filters need a log section to filter: "log filters require --build-logs and/or
// --runtime-logs" when both counts are 0 (metrics alone do not count).
Status validateInspectOptions(const inspectOptions& options);

// Looks the service up and shows it; "Service \"NAME\" not found" ends the run. In JSON mode
// the service record is the one document and nothing else is fetched. The sections are
// fetched at the same time and printed in a fixed order (build logs, runtime logs, metrics,
// template); a section whose request fails prints its failure and the view goes on. `tips`
// adds the lines that name the view's options.
void inspectService(Context& ctx, const std::string& name, const inspectOptions& options,
                    bool tips);

// The boxed block of one service; `showEnv` lists its variables, else only their number.
std::string renderServiceDetail(const Context& ctx, const sdk::Service& service, bool showEnv);

// One port as shown, its texts already made fit for the stream.
struct PortSummary {
  std::string name{};
  std::string port{};
  std::string protocol{};
  std::string visibility{};
  std::string internalEndpoint{};
  std::string publicEndpoint{};  // empty: none
};

// Two lines for one port: name, visibility/protocol:port and the public endpoint (a dash when
// there is none), then the internal endpoint. The texts are shown as given.
std::string renderPortSummary(const term::Palette& palette, const PortSummary& port);

// The template instances of the configured workspace and `project` (empty: no project), asked
// for now and taken with get().
sdk::Pending<std::vector<sdk::TemplateInstance>> fetchTemplateInstances(const Context& ctx,
                                                                        const sdk::Client& client,
                                                                        const std::string& project);
// The Template section of the service `serviceID`: the instance that deployed it and its
// outputs, "Not deployed from a template", or a dim "! template info: …" line on failure.
void printTemplateInfo(const Context& ctx,
                       const Result<std::vector<sdk::TemplateInstance>>& instances,
                       std::string_view serviceID);
// The same section, fetched first.
void fetchAndPrintTemplateInfo(const Context& ctx, const sdk::Client& client,
                               const std::string& serviceID, const std::string& project);

}  // namespace orvex::cmd
