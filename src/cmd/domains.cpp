// `orvex domain`: attach a subdomain of an active DNS zone to a service, or remove it.
#include <fmt/format.h>

#include "build_settings.h"
#include "cmd/command.h"
#include "cmd/commands.h"
#include "cmd/dns.h"
#include "cmd/fatal.h"
#include "cmd/root.h"
#include "sdk/client.h"
#include "sdk/records/domains.h"
#include "term/print.h"
#include "term/style.h"

namespace orvex::cmd {
namespace {

// Attaches the domain to the service within the resolved project and workspace, then prints the
// reply. Unlike the DNS commands, the domain commands also need the project, which is passed along
// with the service name.
void runDomainAdd(Context& ctx, const std::string& service, const std::string& domain) {
  sdk::Client client = ctx.newClient();
  const config::Resolved& resolved = ctx.resolvedConfig;
  sdk::AddDomainResult added =
      orFatal(client.AddDomain(service, domain, resolved.Project, resolved.Workspace));
  if (ctx.jsonOutput) {
    printJSON(ctx, added);
    return;
  }
  ctx.out() << '\n';
  // The domain shown is the one in the reply, while the service is the name as typed.
  term::success(ctx.out(), ctx.palette(),
                fmt::format("Domain {} added to {}", ctx.palette().bold(ctx.outLine(added.Domain)),
                            ctx.palette().bold(ctx.outLine(service))));
  term::kv(ctx.out(), ctx.palette(), "Status",
           term::renderStatus(ctx.palette(), ctx.outLine(added.Status)));
  // The note line appears only when the platform sent a message, so an empty one leaves no bare
  // label.
  if (!added.Message.empty())
    term::kv(ctx.out(), ctx.palette(), "Note", ctx.outText(added.Message));
  ctx.out() << '\n';
}

// Takes no domain: the service, project and workspace are all that is sent to say what to remove.
void runDomainRemove(Context& ctx, const std::string& service) {
  sdk::Client client = ctx.newClient();
  const config::Resolved& resolved = ctx.resolvedConfig;
  sdk::RemoveDomainResult removed =
      orFatal(client.RemoveDomain(service, resolved.Project, resolved.Workspace));
  if (ctx.jsonOutput) {
    printJSON(ctx, removed);
    return;
  }
  // The success text is the platform's own message, cleared through outText like other platform
  // text before it is printed.
  term::success(ctx.out(), ctx.palette(), ctx.outText(removed.Message));
}

}  // namespace

// Builds the `domain` group, which also answers to `domains`, with its add and remove subcommands.
// Building it sends no request; the client is created only when a handler runs.
std::unique_ptr<cli::Command> newDomainCommand() {
  auto group = std::make_unique<Command>(ContextUse::Validate);
  group->use = "domain";
  group->aliases = {"domains"};
  group->shortDescription = "Attach or remove custom domains from services";
  group->longDescription = fmt::format(
      "Manage custom domains for your services. Requires a delegated DNS zone first —\n"
      "at {} add a TXT verification record and point NS\n"
      "records to {} / {}. Once the zone is active, attach\n"
      "subdomains to services.",
      delegationPage(), settings::kNameServer1, settings::kNameServer2);
  group->examples = "orvex domain add myapi api.example.com\norvex domain remove myapi";

  auto add = std::make_unique<Command>(ContextUse::Validate);
  add->use = "add <service> <domain>";
  add->shortDescription = "Add a custom domain to a service";
  add->examples = "orvex domain add myapi api.example.com";
  // Both arguments are read by position, service first and domain second, so exactly two must be
  // present before the handler runs.
  add->args = exactArgs(2);
  add->run = handler([](Context& ctx, const cli::Command&, const Args& args) {
    runDomainAdd(ctx, args[0], args[1]);
  });

  auto remove = std::make_unique<Command>(ContextUse::Validate);
  remove->use = "remove <service>";
  remove->shortDescription = "Remove custom domain from a service";
  remove->examples = "orvex domain remove myapi";
  remove->args = exactArgs(1);
  remove->run = handler(
      [](Context& ctx, const cli::Command&, const Args& args) { runDomainRemove(ctx, args[0]); });

  // The moves come last because the local pointers are no longer usable afterwards.
  group->addCommand(std::move(add));
  group->addCommand(std::move(remove));
  return group;
}

}  // namespace orvex::cmd
