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

// Port order settles ties, as the scan stops at the first match. A matching port with an empty
// endpoint is passed over, so a later port of the same protocol can still supply the address.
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
    // The match is exact and case-sensitive. Moving the service out is fine because the list is
    // local and the loop ends here.
    if (service.Name == name) return std::optional<sdk::Service>(std::move(service));
  }
  // Absence is a successful result holding an empty optional, so callers have two things to test:
  // first the request, then whether a service was found.
  return std::optional<sdk::Service>();
}

std::optional<sdk::Service> findServiceWithClient(const Context& ctx, const sdk::Client& client,
                                                  const std::string& name) {
  return orFatal(findServiceWithClientE(ctx, client, name));
}

std::optional<sdk::Service> findService(const Context& ctx, const std::string& name) {
  // The temporary client lives until the call has returned, and the service comes back by value,
  // so nothing outlives the client it was fetched with.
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
using SlugMap = std::map<std::string, std::string, std::less<>>;

SlugMap projectSlugs(const std::vector<sdk::Project>& projects) {
  SlugMap slugs;
  for (const sdk::Project& p : projects) slugs.emplace(p.ID, p.Slug);
  return slugs;
}

// The same for a workspace's projects as listed now; a failed list leaves the project cells
// empty.
SlugMap projectSlugs(const sdk::Client& client, std::string_view workspace) {
  Result<std::vector<sdk::Project>> projects = client.ListProjects(workspace);
  return projects ? projectSlugs(*projects) : SlugMap();
}

std::string_view slugOf(const SlugMap& slugs, std::string_view id) {
  auto it = slugs.find(id);
  return it == slugs.end() ? std::string_view() : std::string_view(it->second);
}

std::string endpointOf(const sdk::Service& service) {
  return preferredServiceEndpoint(orvexServicePorts(service.Ports), service.CustomDomain);
}

void printNoServices(Context& ctx) {
  ctx.out() << ctx.palette().dim("  No services") << '\n';
}

// The cells of a listing's table, row after row: views of the records' text where it is shown
// as it is, and the texts made for the others.
class ServiceCells {
 public:
  explicit ServiceCells(const Context& ctx, std::size_t rows) : ctx_(ctx) {
    cells_.reserve(rows * 7);
  }

  void text(std::string_view text) { cells_.push_back(ctx_.outCell(text, texts_)); }
  // A status with its symbol and colour, made once for each status the listing holds.
  void status(std::string_view status) {
    auto [it, added] = statuses_.try_emplace(status);
    if (added) it->second = texts_.hold(term::renderStatus(ctx_.palette(), ctx_.outLine(status)));
    cells_.push_back(it->second);
  }
  // The address cell: a dim dash when the service has none.
  void url(std::string_view url) {
    if (url.empty()) {
      if (dash_.empty()) dash_ = texts_.hold(ctx_.palette().dim("—"));
      cells_.push_back(dash_);
    } else {
      cells_.push_back(texts_.hold(ctx_.outLine(url)));
    }
  }

  // The table, its footer and the hints.
  void print(Context& ctx, const std::vector<std::string_view>& headers) const {
    ctx.out() << '\n';
    term::writeTable(ctx.out(), ctx.palette(), headers, cells_);
    ctx.out() << '\n';
    term::tableFooter(ctx.out(), ctx.palette(),
                      static_cast<std::int64_t>(cells_.size() / headers.size()), "service");
    serviceHints(ctx);
  }

 private:
  const Context& ctx_;
  term::CellTexts texts_;
  std::map<std::string_view, std::string_view> statuses_;  // as sent → as shown
  std::string_view dash_;
  std::vector<std::string_view> cells_;
};

}  // namespace

void listServicesForWorkspace(Context& ctx, const sdk::Client& client, const std::string& workspace,
                              const std::string& project) {
  const std::vector<sdk::Service>& services =
      ctx.keep(orFatal(client.ListServices(workspace, project)));
  // The context check listed this workspace's projects already, alongside the services.
  SlugMap slugs;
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
  ServiceCells cells(ctx, services.size());
  for (const sdk::Service& s : services) {
    cells.text(s.Name);
    cells.text(slugOf(slugs, s.ProjectID));
    cells.status(s.Status);
    cells.url(endpointOf(s));
    cells.text(s.Memory);
    cells.text(s.VCPUs);
  }
  cells.print(ctx, {"NAME", "PROJECT", "STATUS", "URL", "MEMORY", "vCPU"});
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
    SlugMap slugs = projectSlugs(client, ws.Slug);
    for (sdk::Service& s : *services) {
      std::string url = endpointOf(s);
      rows.push_back({s.Name.str(), ws.Slug.str(), std::string(slugOf(slugs, s.ProjectID)),
                      s.Status.str(), std::move(url), s.Memory.str(), s.VCPUs.str()});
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
  ServiceCells cells(ctx, rows.size());
  for (const svcRow& r : rows) {
    cells.text(r.name);
    cells.text(r.workspace);
    cells.text(r.project);
    cells.status(r.status);
    cells.url(r.url);
    cells.text(r.memory);
    cells.text(r.vcpus);
  }
  cells.print(ctx, {"NAME", "WORKSPACE", "PROJECT", "STATUS", "URL", "MEMORY", "vCPU"});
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

// `inspect` holds the parsed values, while `detailFlags` records whether any of them was in force.
// The latter decides both whether the tips are shown and whether a run without a name is refused.
struct ServiceOptions {
  std::optional<std::string> name;
  inspectOptions inspect;
  bool detailFlags = false;
  bool all = false;
};

void runService(Context& ctx, const ServiceOptions& opts) {
  // Tips appear only when no detail option is in force: `service myapp` prints them, `service
  // myapp --env` does not.
  if (opts.name) {
    // A name shows that service; --all has no say then.
    inspectService(ctx, *opts.name, opts.inspect, !opts.detailFlags);
    return;
  }
  // A listing has no use for these options, so they are refused rather than silently dropped. The
  // test precedes the one for --all, so `service --all --metrics 1h` is refused too.
  if (opts.detailFlags)
    fatal("Detail flags require a service name: orvex service <name> --metrics 1h");
  // Created only once the options have passed, and then shared by all requests of the listing.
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
  // These names are looked up as plain strings by hasInspectFlags, which takes an unknown name for
  // a flag not given. Renaming one here without changing it there would turn the option off there
  // without an error.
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
    // The name stays unset when no argument was given, and that is what sends runService on to the
    // listings.
    if (!args.empty()) opts.name = args[0];
    opts.detailFlags = hasInspectFlags(cmd);
    opts.all = cmd.getBool("all");
    runService(ctx, opts);
  });
  return command;
}

}  // namespace orvex::cmd
