// `orvex dns`: the DNS zones a workspace has delegated to the platform, and their records.
#include <fmt/format.h>

#include "build_settings.h"
#include "cmd/command.h"
#include "cmd/commands.h"
#include "cmd/dns.h"
#include "cmd/fatal.h"
#include "cmd/root.h"
#include "sdk/client.h"
#include "sdk/records/domains.h"
#include "sys/json.h"
#include "term/layout.h"
#include "term/print.h"
#include "term/style.h"

namespace orvex::cmd {
namespace {

// Lists the zones of the resolved workspace. The request comes first, then one of three endings:
// the JSON form, a short text for an empty list, or the table with its footer. runRecords follows
// the same order.
void runZones(Context& ctx) {
  sdk::Client client = ctx.newClient();
  // The code below uses the list without another check, so it relies on orFatal not returning
  // after a failed call.
  std::vector<sdk::DNSZone> zones = orFatal(client.ListDNSZones(ctx.resolvedConfig.Workspace));
  // JSON is handled before the empty check, so an empty list also goes through printJSON and a
  // script does not get the text meant for people.
  if (ctx.jsonOutput) {
    printJSON(ctx, zones);
    return;
  }
  if (zones.empty()) {
    ctx.out() << ctx.palette().dim("  No DNS zones") << '\n';
    return;
  }
  std::vector<std::vector<std::string>> rows;
  for (const sdk::DNSZone& zone : zones) {
    std::string status = term::renderStatus(ctx.palette(), ctx.outLine(zone.Status));
    // The error shares the status cell, so a zone without one leaves no empty column. Its text
    // passes through outText before the dim styling is put around it, which keeps the palette's
    // own codes out of that step.
    if (!zone.Error.empty()) status += ctx.palette().dim(" — " + ctx.outText(zone.Error));
    // The cells follow the order of the headers given to styledTable below; a new column has to be
    // added in both places.
    rows.push_back({ctx.outLine(zone.Zone), status});
  }
  ctx.out() << '\n' << term::styledTable(ctx.palette(), {"ZONE", "STATUS"}, rows) << '\n';
  term::tableFooter(ctx.out(), ctx.palette(), static_cast<std::int64_t>(zones.size()), "zone");
  ctx.out() << '\n';
}

// Lists the records of one zone. The zone goes to the client as typed, together with the resolved
// workspace; no lookup of the zone is made here first.
void runRecords(Context& ctx, const std::string& zone) {
  sdk::Client client = ctx.newClient();
  std::vector<sdk::ZoneRecord> records =
      orFatal(client.ListDNSRecords(zone, ctx.resolvedConfig.Workspace));
  if (ctx.jsonOutput) {
    printJSON(ctx, records);
    return;
  }
  if (records.empty()) {
    ctx.out() << ctx.palette().dim("  No records") << '\n';
    return;
  }
  std::vector<std::vector<std::string>> rows;
  for (const sdk::ZoneRecord& record : records) {
    // The ID is what `dns delete` takes.
    rows.push_back({ctx.outLine(record.ID), ctx.outLine(record.Name), ctx.outLine(record.Type),
                    ctx.outLine(record.Content), std::to_string(record.TTL),
                    record.Managed ? ctx.palette().dim("system") : ""});
  }
  ctx.out() << '\n'
            << term::styledTable(ctx.palette(), {"ID", "NAME", "TYPE", "CONTENT", "TTL", "MANAGED"},
                                 rows)
            << '\n';
  term::tableFooter(ctx.out(), ctx.palette(), static_cast<std::int64_t>(records.size()), "record");
  ctx.out() << '\n';
}

// What `dns add` collects for runAddRecord, which passes it on field by field. The handler in
// newDNSCommand sets every field by name.
struct AddRecordOptions {
  std::string zone;
  std::string name;
  std::string type;
  std::string content;
  // In seconds. The handler overwrites this 300 with the flag's value, so `--ttl 3600` arrives
  // here as 3600.
  std::int64_t ttl = 300;  // 0 is sent as no value: the platform's default
};

void runAddRecord(Context& ctx, const AddRecordOptions& opts) {
  sdk::Client client = ctx.newClient();
  // The type goes as typed: the platform says which types it supports.
  sdk::ZoneRecord record = orFatal(client.AddDNSRecord({.zone = opts.zone,
                                                        .name = opts.name,
                                                        .type = opts.type,
                                                        .content = opts.content,
                                                        .ttl = opts.ttl},
                                                       ctx.resolvedConfig.Workspace));
  if (ctx.jsonOutput) {
    printJSON(ctx, record);
    return;
  }
  // Name, type and content are taken from the returned record, not from the options, so the line
  // shows what the platform reports.
  term::success(
      ctx.out(), ctx.palette(),
      fmt::format("Record added: {} {} {}", ctx.outLine(record.Name),
                  ctx.palette().bold(ctx.outLine(record.Type)), ctx.outLine(record.Content)));
}

// Deletes by record ID, the first column of `dns records`. Name and type play no part, so among
// records that share a name the ID alone tells which one is meant.
void runDeleteRecord(Context& ctx, const std::string& zone, const std::string& recordId) {
  sdk::Client client = ctx.newClient();
  // Nothing is kept from the reply; getting past this line is what counts as success for both
  // output forms.
  orFatal(client.DeleteDNSRecord(zone, recordId, ctx.resolvedConfig.Workspace));
  if (ctx.jsonOutput) {
    sys::Json result;
    result["deleted"] = true;
    printJSON(ctx, result);
    return;
  }
  term::success(ctx.out(), ctx.palette(), "Record deleted");
}

}  // namespace

// Appends the path to the built-in web address, not to one from a Context, so it can be called
// while help texts are being built. A base ending in a slash would give two in the result.
std::string delegationPage() {
  return std::string(settings::kDefaultWebURL) + "/dns";
}

std::unique_ptr<cli::Command> newDNSCommand() {
  auto group = std::make_unique<Command>(ContextUse::Hint);
  group->use = "dns";
  group->shortDescription = "Manage DNS zones and records for delegated domains";
  // The placeholders are filled in order: the page, then the two name servers. Rewording the text
  // must keep that order.
  group->longDescription = fmt::format(
      "Manage DNS zones and records. Zone delegation must be set up first at\n"
      "{}: add the TXT verification record there and point\n"
      "your domain's NS records to {} / {}.\n"
      "Once active, add A, AAAA, CNAME, MX, TXT, and CAA records.",
      delegationPage(), settings::kNameServer1, settings::kNameServer2);
  group->examples =
      "orvex dns zones\n"
      "orvex dns records example.com\n"
      "orvex dns add example.com www A 1.2.3.4\n"
      "orvex dns add example.com api CNAME myapi.orvex.app\n"
      "orvex dns delete example.com rec_abc123";

  auto zones = std::make_unique<Command>(ContextUse::Hint);
  zones->use = "zones";
  zones->shortDescription = "List DNS zones";
  zones->run = handler([](Context& ctx, const cli::Command&, const Args&) { runZones(ctx); });

  auto records = std::make_unique<Command>(ContextUse::Hint);
  records->use = "records <zone>";
  records->shortDescription = "List DNS records in a zone";
  records->examples = "orvex dns records example.com";
  records->args = exactArgs(1);
  records->run = handler(
      [](Context& ctx, const cli::Command&, const Args& args) { runRecords(ctx, args[0]); });

  auto add = std::make_unique<Command>(ContextUse::Hint);
  add->use = "add <zone> <name> <type> <content>";
  add->shortDescription = "Add a DNS record";
  add->longDescription = "Add a DNS record. Supported types: A, AAAA, CNAME, MX, TXT, CAA";
  add->examples =
      "# Add an A record\n"
      "orvex dns add example.com @ A 1.2.3.4\n"
      "\n"
      "# Add a CNAME record\n"
      "orvex dns add example.com www CNAME example.com\n"
      "\n"
      "# Add a TXT record with custom TTL\n"
      "orvex dns add example.com @ TXT \"v=spf1 include:_spf.example.com ~all\" --ttl 3600";
  // The handler reads args[0] to args[3], so the count must be checked before it runs. Content
  // with spaces has to be quoted in the shell to count as one argument, as in the TXT example.
  add->args = exactArgs(4);
  add->flags().addInt("ttl", 0, 300, "Time to live in seconds");
  add->run = handler([](Context& ctx, const cli::Command& command, const Args& args) {
    runAddRecord(ctx, {.zone = args[0],
                       .name = args[1],
                       .type = args[2],
                       .content = args[3],
                       .ttl = command.getInt("ttl")});
  });

  auto remove = std::make_unique<Command>(ContextUse::Hint);
  remove->use = "delete <zone> <record-id>";
  remove->shortDescription = "Delete a DNS record";
  remove->examples =
      "# List records first, then delete by ID\n"
      "orvex dns records example.com\n"
      "orvex dns delete example.com rec_abc123";
  remove->args = exactArgs(2);
  remove->run = handler([](Context& ctx, const cli::Command&, const Args& args) {
    runDeleteRecord(ctx, args[0], args[1]);
  });

  // Each subcommand is handed over to the group here and its local pointer is given up, so all its
  // settings must be made above.
  group->addCommand(std::move(zones));
  group->addCommand(std::move(records));
  group->addCommand(std::move(add));
  group->addCommand(std::move(remove));
  return group;
}

}  // namespace orvex::cmd
