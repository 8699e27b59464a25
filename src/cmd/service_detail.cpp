// The one-service view of `status NAME` and `service NAME`.
#include "cmd/service_detail.h"

#include <optional>
#include <utility>

#include <fmt/format.h>

#include "cli/text.h"
#include "cmd/command.h"
#include "cmd/fatal.h"
#include "cmd/metrics.h"
#include "cmd/services.h"
#include "config/config.h"
#include "sdk/client.h"
#include "sdk/records/logs.h"
#include "sdk/records/metrics.h"
#include "sdk/records/services.h"
#include "sdk/records/templates.h"
#include "term/print.h"
#include "term/style.h"
#include "term/timefmt.h"
#include "term/width.h"

namespace orvex::cmd {
namespace {

// The first `count` code points of `text`, never a part of one.
std::string_view firstChars(std::string_view text, std::size_t count) {
  // Ends as a byte index that never falls inside a multi-byte character; a text with no more than
  // the wanted number of code points runs the loop to its end and comes back whole.
  std::size_t end = 0;
  for (std::size_t seen = 0; end < text.size(); ++end) {
    // Only a byte that starts a code point raises the count, and the loop stops at the first one
    // beyond the limit, so the continuation bytes of the last kept character stay with it. With a
    // count of 2, "aéb" (4 bytes) stops at index 3 and gives "aé".
    if (!term::isUTF8Continuation(static_cast<unsigned char>(text[end])) && seen++ == count) break;
  }
  return text.substr(0, end);
}

// Only the message goes through outText; the indent, the mark and the colour codes are put around
// the result.
std::string failureLine(const Context& ctx, const std::string& text) {
  return "  " + ctx.palette().error("!") + ' ' + ctx.palette().dim(ctx.outText(text));
}

}  // namespace

Result<inspectOptions> inspectOptionsFromCommand(const Context& ctx, const cli::Command& command) {
  // Tells whether the command defines the flag at all, so that a flag only some commands have can
  // be read through one shared function.
  auto given = [&](std::string_view name) { return command.flag(name) != nullptr; };
  inspectOptions options;
  options.env = command.getBool("env");
  options.template_ = given("template") && command.getBool("template");
  options.buildLogs = command.getInt("build-logs");
  // A --build-logs of 0 counts as not given. The test runs before clamping, so a negative
  // --build-logs still wins over --deploy-logs: -5 and 50 end as 0 lines, not 50.
  if (options.buildLogs == 0) options.buildLogs = command.getInt("deploy-logs");
  options.runtimeLogs = command.getInt("runtime-logs");
  Result<logFilterOptions> filters = logFiltersFromCommand(ctx, command, "log-query");
  // A filter that can't be read fails the whole call, so no half-filled options reach the caller.
  if (!filters) return fail(filters.error());
  options.logFilters = std::move(*filters);
  options.buildLogs = clampLogLines(options.buildLogs);
  options.runtimeLogs = clampLogLines(options.runtimeLogs);
  // Trimming turns a range of nothing but spaces into an empty string, which inspectService takes
  // as no metrics wanted.
  options.metrics = config::trimUnicodeSpace(command.getText("metrics"));
  return options;
}

// inspectService does not call this itself, so a caller has to run it beforehand. It compares the
// counts with 0 and therefore expects them already clamped.
Status validateInspectOptions(const inspectOptions& options) {
  if (options.logFilters.used() && options.buildLogs == 0 && options.runtimeLogs == 0)
    return fail("log filters require --build-logs and/or --runtime-logs");
  return {};
}

std::string renderPortSummary(const term::Palette& palette, const PortSummary& port) {
  std::string shape = fmt::format("{}/{}:{}", port.visibility, port.protocol, port.port);
  std::string shownPublic = port.publicEndpoint.empty() ? "—" : palette.accent(port.publicEndpoint);
  // The second line pads two empty strings to the same widths as the name and shape columns, so
  // "internal" lines up under "public" as long as both texts fit their columns. A change of width
  // has to be made in both lines.
  return fmt::format("  {} {} public {}\n  {} {} internal {}",
                     term::padChars(palette.bold(port.name), 10), term::padChars(shape, 12),
                     shownPublic, term::padChars("", 10), term::padChars("", 12),
                     palette.dim(port.internalEndpoint));
}

// Builds the block as a string and writes nothing itself. Strings from the service record pass
// through outText before they are coloured or placed in a row.
std::string renderServiceDetail(const Context& ctx, const sdk::Service& service, bool showEnv) {
  auto text = [&](std::string_view value) { return ctx.outText(value); };
  term::Detail detail = term::newDetail(ctx.palette(), text(service.Name));
  detail.kv("Status", term::renderStatus(ctx.palette(), text(service.Status)));
  if (!service.ErrorMessage.empty())
    detail.kv("Error", ctx.palette().error(text(service.ErrorMessage)));
  // Worked out once, because the list serves both to pick the Endpoint row and to fill the Ports
  // section further down.
  std::vector<endpointPort> ports = orvexServicePorts(service.Ports);
  std::string endpoint = preferredServiceEndpoint(ports, service.CustomDomain);
  if (!endpoint.empty()) detail.kv("Endpoint", ctx.palette().accent(text(endpoint)));
  // Any source other than "image", an empty one included, is shown as a repository. Its Repo,
  // Branch and Git host rows appear even when empty, while Commit is left out without a hash.
  if (service.Source == "image") {
    if (!service.Image.empty()) detail.kv("Image", text(service.Image));
  } else {
    detail.kv("Repo", text(service.Repo));
    detail.kv("Branch", text(service.Branch));
    if (!service.CommitHash.empty())
      detail.kv("Commit", ctx.palette().dim(text(firstChars(service.CommitHash, 12))));
    detail.kv("Git host", text(service.GitProvider));
  }
  detail.kv("Memory", text(service.Memory));
  detail.kv("vCPU", text(service.VCPUs));
  // Zero or a negative number of seconds gives no row.
  if (service.DestroyTimeoutSeconds > 0)
    detail.kv("Auto-destroy", fmt::format("{}s after deploy", service.DestroyTimeoutSeconds));
  if (!service.CustomDomain.empty()) {
    std::string domain = ctx.palette().accent("https://" + text(service.CustomDomain));
    if (!service.CustomDomainStatus.empty())
      domain += ' ' + term::renderStatus(ctx.palette(), text(service.CustomDomainStatus));
    detail.kv("Domain", domain);
  }
  if (ports.empty()) {
    detail.kv("Ports", ctx.palette().dim("worker (no listening ports)"));
  } else {
    detail.section("Ports");
    for (const endpointPort& p : ports) {
      // renderPortSummary shows its texts as given, so each one is passed through outText here.
      // The designated initialisers must keep the order in which PortSummary declares its fields,
      // or this does not compile.
      detail.line(renderPortSummary(ctx.palette(), {.name = text(p.name),
                                                    .port = text(p.port),
                                                    .protocol = text(p.protocol),
                                                    .visibility = text(p.visibility),
                                                    .internalEndpoint = text(p.internalEndpoint),
                                                    .publicEndpoint = text(p.publicEndpoint)}));
    }
  }
  // The project comes from the resolved configuration of this run, not from the service record.
  if (!ctx.resolvedConfig.Project.empty()) detail.kv("Project", text(ctx.resolvedConfig.Project));
  if (!service.CreatedAt.empty())
    detail.kv("Created", ctx.palette().dim(text(term::fmtTime(service.CreatedAt))));
  if (!service.UpdatedAt.empty())
    detail.kv("Updated", ctx.palette().dim(text(term::fmtTime(service.UpdatedAt))));
  if (!service.EnvVars.empty()) {
    if (showEnv) {
      detail.section("Environment");
      for (const sdk::EnvVar& var : service.EnvVars)
        detail.line(fmt::format("  {}={}", ctx.palette().bold(text(var.Key)), text(var.Value)));
    } else {
      std::size_t count = service.EnvVars.size();
      detail.blank().line(ctx.palette().dim(
          fmt::format("  {} env var{} (use --env to view)", count, count == 1 ? "" : "s")));
    }
  }
  return detail.String();
}

sdk::Pending<std::vector<sdk::TemplateInstance>> fetchTemplateInstances(
    const Context& ctx, const sdk::Client& client, const std::string& project) {
  return client.StartListTemplateInstances(project, "", ctx.resolvedConfig.Workspace);
}

void printTemplateInfo(const Context& ctx,
                       const Result<std::vector<sdk::TemplateInstance>>& instances,
                       std::string_view serviceID) {
  // A failed request is printed as part of the section and the function returns normally, so it
  // does not end the run.
  if (!instances) {
    ctx.out() << failureLine(ctx, "template info: " + instances.error().message()) << '\n';
    return;
  }
  for (const sdk::TemplateInstance& instance : *instances) {
    for (const sdk::TemplateDeployedService& deployed : instance.Services) {
      if (deployed.ServiceID != serviceID) continue;
      ctx.out() << '\n' << ctx.palette().bold("  Template") << '\n';
      term::kv(ctx.out(), ctx.palette(), "Template", ctx.outLine(instance.TemplateSlug));
      term::kv(ctx.out(), ctx.palette(), "Instance", ctx.outLine(instance.Name));
      term::kv(ctx.out(), ctx.palette(), "Status",
               term::renderStatus(ctx.palette(), ctx.outLine(instance.Status)));
      if (!instance.Outputs.empty()) {
        ctx.out() << '\n' << ctx.palette().bold("  Outputs") << '\n';
        for (const sdk::TemplateDeployedOutput& output : instance.Outputs) {
          ctx.out() << "  " << term::padChars(ctx.palette().dim(ctx.outLine(output.Label)), 20)
                    << ' ' << ctx.outText(output.Value) << '\n';
        }
      }
      // Leaves both loops at the first match, so a service listed by several instances is shown
      // once, and the "Not deployed" line below is reached only when no instance lists it.
      return;
    }
  }
  ctx.out() << '\n' << ctx.palette().dim("  Not deployed from a template") << '\n';
}

void fetchAndPrintTemplateInfo(const Context& ctx, const sdk::Client& client,
                               const std::string& serviceID, const std::string& project) {
  printTemplateInfo(ctx, fetchTemplateInstances(ctx, client, project).get(), serviceID);
}

void inspectService(Context& ctx, const std::string& name, const inspectOptions& options,
                    bool tips) {
  sdk::Client client = ctx.newClient();
  std::optional<sdk::Service> service = findServiceWithClient(ctx, client, name);
  // The code below dereferences the service without another check and so relies on fatal not
  // returning.
  if (!service) fatal(fmt::format("Service {} not found", cli::text::quote(name)));
  // Returns before any section request starts, so the log, metrics, template and tips options have
  // no effect on JSON output.
  if (ctx.jsonOutput) {
    printJSON(ctx, *service);
    return;
  }

  // The sections do not depend on each other: they are all on their way at once and printed
  // in their fixed order as they would be one after the other.
  std::string_view id = service->ID;
  const logFilterOptions& filters = options.logFilters;
  // An empty optional means the section was not asked for. A request that failed still fills its
  // optional, and its failure is handled when the result is printed.
  std::optional<sdk::Pending<sdk::LogsResult>> buildLogs, runtimeLogs;
  std::optional<sdk::Pending<std::pair<sdk::ServiceMetrics, std::string>>> metrics;
  std::optional<sdk::Pending<std::vector<sdk::TemplateInstance>>> templates;
  if (options.buildLogs > 0) {
    buildLogs.emplace(fetchServiceLogs(client, id, "BUILD", options.buildLogs, filters));
  }
  if (options.runtimeLogs > 0) {
    runtimeLogs.emplace(fetchServiceLogs(client, id, "RUNTIME", options.runtimeLogs, filters));
  }
  if (!options.metrics.empty()) metrics.emplace(fetchServiceMetrics(client, id, options.metrics));
  if (options.template_) {
    templates.emplace(fetchTemplateInstances(ctx, client, ctx.resolvedConfig.Project));
  }

  // Written after the requests have started but before the first get(), so the service block need
  // not wait for a section. The get() calls then follow print order: if the sections take 1, 3 and
  // 2 seconds, the view needs about 3 seconds rather than 6, though a slow early section holds
  // back the later ones.
  ctx.out() << '\n' << renderServiceDetail(ctx, *service, options.env) << '\n';
  if (buildLogs) printLogsSection(ctx, buildLogs->get(), "Build Logs");
  if (runtimeLogs) printLogsSection(ctx, runtimeLogs->get(), "Runtime Logs");
  if (metrics) printMetricsResult(ctx, metrics->get());
  if (templates) printTemplateInfo(ctx, templates->get(), id);
  if (tips) {
    std::string shown = ctx.outLine(service->Name);
    ctx.out() << '\n'
              << ctx.palette().dim(fmt::format(
                     "  Tip: orvex service {} --build-logs 20 --runtime-logs 50 --metrics 1h",
                     shown))
              << '\n'
              << ctx.palette().dim(fmt::format("       orvex service {} --template   Show template "
                                               "outputs (credentials, connection info)",
                                               shown))
              << '\n';
  }
  ctx.out() << '\n';
}

}  // namespace orvex::cmd
