// `orvex service` and the lookup and endpoint rules the service commands share.
#include "cmd/services.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string_view>

#include "cmd/command.h"
#include "cmd/commands.h"
#include "cmd/context_check.h"
#include "cmd/fatal.h"
#include "cmd/root.h"
#include "cmd/service_detail.h"
#include "config/config.h"
#include "sdk/client.h"
#include "sdk/records/projects.h"
#include "sdk/records/services.h"
#include "sdk/records/workspaces.h"
#include "sys/json.h"
#include "term/layout.h"
#include "term/print.h"
#include "term/style.h"

namespace orvex::cmd {

std::vector<endpointPort> orvexServicePorts(const std::vector<sdk::ServicePort>& ports) {
  std::vector<endpointPort> result;
  result.reserve(ports.size());
  for (const sdk::ServicePort& p : ports) {
    result.push_back({p.Name.str(), p.Port.str(), p.Protocol.str(), p.Visibility.str(),
                      p.InternalEndpoint.str(), p.PublicEndpoint.str()});
  }
  return result;
}

std::string firstPublicEndpointByProtocol(const std::vector<endpointPort>& ports,
                                          const std::string& protocol) {
  for (const endpointPort& p : ports) {
    if (p.visibility == "public" && p.protocol == protocol && !p.publicEndpoint.empty())
      return p.publicEndpoint;
  }
  return "";
}

std::string preferredServiceEndpoint(const std::vector<endpointPort>& ports,
                                     std::string_view customDomain) {
  if (!customDomain.empty()) return "https://" + std::string(customDomain);
  for (const char* protocol : {"http", "tcp"}) {
    std::string endpoint = firstPublicEndpointByProtocol(ports, protocol);
    if (!endpoint.empty()) return endpoint;
  }
  for (const endpointPort& p : ports) {
    if (!p.publicEndpoint.empty()) return p.publicEndpoint;
  }
  return "";
}

Result<std::optional<sdk::Service>> findServiceWithClientE(const Context& ctx,
                                                           const sdk::Client& client,
                                                           const std::string& name) {
  Result<std::vector<sdk::Service>> services =
      client.ListServices(ctx.resolvedConfig.Workspace, ctx.resolvedConfig.Project);
  if (!services) return fail(services.error());
  for (sdk::Service& service : *services) {
    if (service.Name == name) return std::optional<sdk::Service>(std::move(service));
  }
  return std::optional<sdk::Service>();
}

std::optional<sdk::Service> findServiceWithClient(const Context& ctx, const sdk::Client& client,
                                                  const std::string& name) {
  return orFatal(findServiceWithClientE(ctx, client, name));
}

std::optional<sdk::Service> findService(const Context& ctx, const std::string& name) {
  return findServiceWithClient(ctx, ctx.newClient(), name);
}

bool hasInspectFlags(const cli::Command& command) {
  auto given = [&](std::string_view name) { return command.flag(name) != nullptr; };
  auto boolOf = [&](std::string_view name) { return given(name) && command.getBool(name); };
  auto intOf = [&](std::string_view name) { return given(name) ? command.getInt(name) : 0; };
  // Text options count only when not blank: the log filters are read trimmed, so a blank one
  // is no filter.
  auto textOf = [&](std::string_view name) {
    return given(name) && !config::trimUnicodeSpace(command.getText(name)).empty();
  };
  std::int64_t buildLogs = intOf("build-logs");
  if (buildLogs == 0) buildLogs = intOf("deploy-logs");
  return boolOf("env") || boolOf("template") || buildLogs > 0 || intOf("runtime-logs") > 0 ||
         textOf("metrics") || textOf("log-query") || textOf("since") || textOf("until");
}

namespace {

// Project identifier → slug.
std::map<std::string, std::string> projectSlugs(const std::vector<sdk::Project>& projects) {
  std::map<std::string, std::string> slugs;
  for (const sdk::Project& p : projects) slugs.emplace(p.ID, p.Slug);
  return slugs;
}

// The same for a workspace's projects as listed now; a failed list leaves the project cells
// empty.
std::map<std::string, std::string> projectSlugs(const sdk::Client& client,
                                                std::string_view workspace) {
  Result<std::vector<sdk::Project>> projects = client.ListProjects(workspace);
  return projects ? projectSlugs(*projects) : std::map<std::string, std::string>();
}

std::string slugOf(const std::map<std::string, std::string>& slugs, std::string_view id) {
  auto it = slugs.find(std::string(id));
  return it == slugs.end() ? "" : it->second;
}

std::string endpointOf(const sdk::Service& service) {
  return preferredServiceEndpoint(orvexServicePorts(service.Ports), service.CustomDomain);
}

void printNoServices(Context& ctx) {
  ctx.out() << ctx.palette().dim("  No services") << '\n';
}

// The address cell of a listing: a dim dash when the service has none.
std::string urlCell(const Context& ctx, const std::string& url) {
  return url.empty() ? ctx.palette().dim("—") : ctx.outLine(url);
}

// A listing's table, its footer and the hints.
void printServiceTable(Context& ctx, const std::vector<std::string>& headers,
                       const std::vector<std::vector<std::string>>& rows) {
  ctx.out() << '\n';
  term::writeTable(ctx.out(), ctx.palette(), headers, rows);
  ctx.out() << '\n';
  term::tableFooter(ctx.out(), ctx.palette(), static_cast<std::int64_t>(rows.size()), "service");
  serviceHints(ctx);
}

}  // namespace

void listServicesForWorkspace(Context& ctx, const sdk::Client& client, const std::string& workspace,
                              const std::string& project) {
  const std::vector<sdk::Service>& services =
      ctx.keep(orFatal(client.ListServices(workspace, project)));
  // The context check listed this workspace's projects already, alongside the services.
  std::map<std::string, std::string> slugs;
  if (ctx.contextGate && ctx.contextGate->check().workspace() == workspace) {
    if (const std::vector<sdk::Project>* projects = ctx.contextGate->check().projects()) {
      slugs = projectSlugs(*projects);
    }
  } else {
    slugs = projectSlugs(client, workspace);
  }
  if (ctx.jsonOutput) {
    printJSON(ctx, services);
    return;
  }
  if (services.empty()) {
    printNoServices(ctx);
    return;
  }
  auto& rows = ctx.keep(std::vector<std::vector<std::string>>());
  rows.reserve(services.size());
  for (const sdk::Service& s : services) {
    rows.push_back({ctx.outLine(s.Name), ctx.outLine(slugOf(slugs, s.ProjectID)),
                    term::renderStatus(ctx.palette(), ctx.outLine(s.Status)),
                    urlCell(ctx, endpointOf(s)), ctx.outLine(s.Memory), ctx.outLine(s.VCPUs)});
  }
  printServiceTable(ctx, {"NAME", "PROJECT", "STATUS", "URL", "MEMORY", "vCPU"}, rows);
}

namespace {

// One row of the listing across workspaces.
struct svcRow {
  std::string name;
  std::string workspace;
  std::string project;
  std::string status;  // as the platform sent it
  std::string url;     // empty: no endpoint
  std::string memory;
  std::string vcpus;
};

}  // namespace

void listAllServices(Context& ctx, const sdk::Client& client) {
  // One request after the other: the queries share one kept-alive connection.
  std::vector<sdk::Workspace> workspaces = orFatal(client.ListWorkspaces());
  std::vector<svcRow> rows;
  for (const sdk::Workspace& ws : workspaces) {
    Result<std::vector<sdk::Service>> services = client.ListServices(ws.Slug, "");
    if (!services) continue;  // a workspace the user cannot list is left out
    std::map<std::string, std::string> slugs = projectSlugs(client, ws.Slug);
    for (sdk::Service& s : *services) {
      std::string url = endpointOf(s);
      rows.push_back({s.Name.str(), ws.Slug.str(), slugOf(slugs, s.ProjectID), s.Status.str(),
                      std::move(url), s.Memory.str(), s.VCPUs.str()});
    }
  }
  if (ctx.jsonOutput) {
    // No rows at all is null, not an empty list. A row without an endpoint says "—" in plain
    // text: escape codes are no data for a program, whatever the terminal.
    sys::Json list;
    for (const svcRow& r : rows) {
      list.push_back({{"name", r.name},
                      {"workspace", r.workspace},
                      {"project", r.project},
                      {"status", r.status},
                      {"url", r.url.empty() ? "—" : r.url},
                      {"memory", r.memory},
                      {"vcpus", r.vcpus}});
    }
    printJSON(ctx, list);
    return;
  }
  if (rows.empty()) {
    printNoServices(ctx);
    return;
  }
  std::vector<std::vector<std::string>> table;
  table.reserve(rows.size());
  for (const svcRow& r : rows) {
    table.push_back({ctx.outLine(r.name), ctx.outLine(r.workspace), ctx.outLine(r.project),
                     term::renderStatus(ctx.palette(), ctx.outLine(r.status)), urlCell(ctx, r.url),
                     ctx.outLine(r.memory), ctx.outLine(r.vcpus)});
  }
  printServiceTable(ctx, {"NAME", "WORKSPACE", "PROJECT", "STATUS", "URL", "MEMORY", "vCPU"},
                    table);
}

void serviceHints(Context& ctx) {
  ctx.out() << '\n';
  for (const char* line : {"  orvex service <name>       Show service details",
                           "  orvex deploy <name>        Deploy a new service",
                           "  orvex redeploy <name>      Rebuild and update a service",
                           "  orvex service --all        List across all workspaces"}) {
    ctx.out() << ctx.palette().dim(line) << '\n';
  }
  ctx.out() << '\n';
}

namespace {

struct ServiceOptions {
  std::optional<std::string> name;
  inspectOptions inspect;
  bool detailFlags = false;
  bool all = false;
};

void runService(Context& ctx, const ServiceOptions& opts) {
  if (opts.name) {
    // A name shows that service; --all has no say then.
    inspectService(ctx, *opts.name, opts.inspect, !opts.detailFlags);
    return;
  }
  if (opts.detailFlags)
    fatal("Detail flags require a service name: orvex service <name> --metrics 1h");
  sdk::Client client = ctx.newClient();
  if (opts.all) {
    listAllServices(ctx, client);
  } else {
    // No configured workspace goes as null, which the platform takes for the user's default
    // workspace; its slug need not be "default".
    listServicesForWorkspace(ctx, client, ctx.resolvedConfig.Workspace, ctx.resolvedConfig.Project);
  }
}

}  // namespace

std::unique_ptr<cli::Command> newServiceCommand() {
  auto command = std::make_unique<Command>(ContextUse::Validate);
  command->use = "service [name]";
  command->aliases = {"services"};
  command->shortDescription = "List all deployed services or show details for one";
  command->longDescription =
      "Lists deployed services in the current workspace and project (from config).\n"
      "Use --all to list across all workspaces and projects regardless of config.\n"
      "Pass a service name to see full details including repo, branch, resources, URLs,\n"
      "and optional logs/metrics.";
  command->examples =
      "# List services in configured workspace/project\n"
      "orvex service\n"
      "\n"
      "# List across all workspaces and projects\n"
      "orvex service --all\n"
      "\n"
      "# Show service details\n"
      "orvex service myapp\n"
      "\n"
      "# Include logs and metrics in the service detail view\n"
      "orvex service myapp --runtime-logs 50 --metrics 1h\n"
      "\n"
      "# Include metrics for the last 24 hours\n"
      "orvex service myapp --metrics 24h\n"
      "\n"
      "# Include build logs\n"
      "orvex service myapp --build-logs 50\n"
      "\n"
      "# Filter included runtime logs\n"
      "orvex service myapp --runtime-logs 100 --log-query timeout --since 1h";
  command->args = maxArgs(1);
  cli::FlagSet& flags = command->flags();
  flags.addBool("all", 0, false, "List services across all workspaces and projects");
  flags.addBool("env", 'e', false, "Show environment variables when inspecting one service");
  flags.addBool("template", 't', false,
                "Show template outputs (credentials, connection info) if deployed from a template");
  flags.addInt("build-logs", 0, 0,
               "Include N build log lines when inspecting one service (max 500)");
  flags.addInt("deploy-logs", 0, 0, "Alias for --build-logs").hidden = true;
  flags.addInt("runtime-logs", 0, 0,
               "Include N runtime log lines when inspecting one service (max 500)");
  flags.addText("metrics", 0, "",
                "Include CPU/memory/network metrics when inspecting one service: 1h, 6h, 24h, 7d, "
                "30d");
  flags.addText("log-query", 0, "",
                "Filter included logs by text query when inspecting one service");
  flags.addText("since", 0, "",
                "Filter included logs from this time (RFC3339 or relative duration like 1h)");
  flags.addText("until", 0, "",
                "Filter included logs until this time (RFC3339 or relative duration like 30m)");
  command->run = handler([](Context& ctx, const cli::Command& cmd, const Args& args) {
    ServiceOptions opts;
    // The view's options are checked even without a name: a log filter without a log count
    // says so before the missing name is named.
    opts.inspect = orFatal(inspectOptionsFromCommand(ctx, cmd));
    orFatal(validateInspectOptions(opts.inspect));
    if (!args.empty()) opts.name = args[0];
    opts.detailFlags = hasInspectFlags(cmd);
    opts.all = cmd.getBool("all");
    runService(ctx, opts);
  });
  return command;
}

}  // namespace orvex::cmd
