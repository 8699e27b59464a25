/*
 * Gathers the account, its workspaces, their bills and the verdict on the configured context, then
 * prints them as one JSON document or as sections of text. runWhoami starts the account, workspace
 * and context requests before it waits for an answer, and asks for bills only once the workspace
 * list is there, since each bill is requested by slug. The results collect in a Summary, which
 * both printers only read. Failing to get the account ends the run, while a failed workspace list
 * or bill just leaves its part out, and a failed context check is shown as an invalid config.
 */
#include "cmd/whoami.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>

#include <fmt/format.h>

#include "build_settings.h"
#include "cmd/command.h"
#include "cmd/commands.h"
#include "cmd/context_check.h"
#include "cmd/fatal.h"
#include "cmd/root.h"
#include "sdk/client.h"
#include "sdk/records/account.h"
#include "sdk/records/workspaces.h"
#include "sys/json.h"
#include "term/print.h"
#include "term/style.h"
#include "term/timefmt.h"
#include "term/width.h"

namespace orvex::cmd {

// Takes a check that the caller made, so runWhoami can set it going beside its other requests and
// collect the verdict here later. Error is filled only on failure, which is what lets to_json drop
// the key for a valid context.
configuredContextValidationResult configuredContextValidation(const Context& context,
                                                              ContextCheck& check) {
  configuredContextValidationResult result;
  result.Workspace = configuredWorkspaceLabel(context.resolvedConfig);
  result.Project = context.resolvedConfig.Project;
  const Status& status = check.verdict();
  result.Valid = static_cast<bool>(status);
  if (!status) result.Error = status.error().message();
  return result;
}

// For a caller with no check of its own: makes one and asks for its verdict at once, so nothing
// else overlaps with it.
configuredContextValidationResult configuredContextValidation(const Context& context,
                                                              const sdk::Client& client) {
  ContextCheck check(context, client);
  return configuredContextValidation(context, check);
}

// Used when a result is assigned to a Json value, as printSummaryJSON does for "validation". The
// workspace is written even when empty; project and error appear only when they have text.
void to_json(sys::Json& json, const configuredContextValidationResult& result) {
  json = sys::Json::object();
  json["workspace"] = result.Workspace;
  if (!result.Project.empty()) json["project"] = result.Project;
  json["valid"] = result.Valid;
  if (!result.Error.empty()) json["error"] = result.Error;
}

std::string formatCents(std::int64_t cents) {
  // Whole-number arithmetic keeps every amount exact; the magnitude as unsigned also holds
  // the most negative one.
  std::uint64_t magnitude = cents < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(cents)
                                      : static_cast<std::uint64_t>(cents);
  // The sign follows the dollar sign and cents are padded to two digits: -1205 gives "$-12.05" and
  // 5 gives "$0.05".
  return fmt::format("${}{}.{:02}", cents < 0 ? "-" : "", magnitude / 100, magnitude % 100);
}

// Month and day in the local time zone, without the year, so the day can differ from the one
// written: "2025-03-01T00:00:00Z" is "Feb 28" for a user west of UTC. Text that does not parse
// comes back unchanged, so callers must still treat the result as server text.
std::string shortDate(std::string_view timestamp) {
  static constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::optional<term::Instant> instant = term::parseRFC3339Instant(timestamp);
  if (!instant) return std::string(timestamp);
  std::tm local = term::localTime(instant->seconds);
  // tm_mon counts from 0, matching the table; the remainder keeps the index inside its 12 entries
  // whatever value arrives.
  return fmt::format("{} {}", kMonths[static_cast<std::size_t>(local.tm_mon) % 12], local.tm_mday);
}

namespace {

// One workspace's bill; no data when it was not fetched or its request failed.
struct wsBilling {
  std::string slug;
  std::optional<sdk::UsageBillBreakdown> data;
};

// Filled by runWhoami in the order the answers are needed, then handed to one of the two printers.
struct Summary {
  sdk::AccountStatus account;
  // Absent when the workspace list could not be fetched.
  std::optional<std::vector<sdk::Workspace>> workspaces;
  // Slot i belongs to workspace i, and addWorkspaces indexes both lists together, so neither may
  // be reordered or filtered alone. Empty when there is no workspace list.
  std::vector<wsBilling> billing;
  configuredContextValidationResult validation;
};

void printSummaryJSON(const Context& ctx, const Summary& summary) {
  const config::Resolved& resolved = ctx.resolvedConfig;
  // Keys in alphabetical order; the records inside keep their own field order.
  sys::Json config = sys::Json::object();
  // Settings are written here even when empty, so a script finds the same keys on every run; the
  // text output leaves empty URLs out instead.
  config["api_url"] = resolved.APIURL;
  config["oauth_url"] = resolved.OAuthURL;
  config["project"] = resolved.Project;
  std::map<std::string, std::string> sources;  // sorted by key
  for (auto [setting, source] : resolved.Sources) {
    sources.emplace(config::keyOf(setting), config::sourceTag(source));
  }
  config["sources"] = sources;
  config["validation"] = summary.validation;
  config["web_url"] = resolved.WebURL;
  config["workspace"] = resolved.Workspace;

  sys::Json document = sys::Json::object();
  document["account"] = summary.account;
  // "billing" appears once there is at least one workspace. If each bill failed it is an empty
  // object, and a workspace whose bill failed has no entry in it.
  if (summary.workspaces && !summary.workspaces->empty()) {
    std::map<std::string, sdk::UsageBillBreakdown> bills;  // sorted by slug
    for (const wsBilling& slot : summary.billing) {
      if (slot.data) bills.emplace(slot.slug, *slot.data);
    }
    sys::Json billing = sys::Json::object();
    for (const auto& [slug, bill] : bills) billing[slug] = bill;
    document["billing"] = std::move(billing);
  }
  document["config"] = std::move(config);
  // An empty list is still written, so a reader can tell "no workspaces" from a list that could
  // not be fetched, where the key is absent.
  if (summary.workspaces) document["workspaces"] = *summary.workspaces;
  printJSON(ctx, document);
}

// Code points of `text` as a printf-style width counts them: each byte that starts no valid
// UTF-8 sequence counts as one.
std::size_t codePoints(std::string_view text) {
  std::size_t count = 0;
  // decodeUTF8 moves `i` past what it read, which is why the loop header advances only the count.
  // The loop ends only because each call moves forward by at least one byte.
  for (std::size_t i = 0; i < text.size(); ++count) term::decodeUTF8(text, i);
  return count;
}

// The caller must have checked that summary.workspaces is present: it is dereferenced without a
// test.
void addWorkspaces(const Context& ctx, term::Detail& detail, const Summary& summary) {
  const std::vector<sdk::Workspace>& workspaces = *summary.workspaces;
  // The column is as wide as the longest slug; the default workspace's marker, styling codes
  // and all, is part of its padded text, so that workspace's role may stand further right.
  std::size_t width = 0;
  for (const sdk::Workspace& ws : workspaces) width = std::max(width, ctx.outLine(ws.Slug).size());
  for (std::size_t i = 0; i < workspaces.size(); ++i) {
    std::string label =
        ctx.outLine(workspaces[i].Slug) + (workspaces[i].IsDefault ? ctx.palette().dim("*") : "");
    // Measured with the marker and its styling included. With slugs "api" and "backend" the width
    // is 7, so a plain "api" gets four spaces.
    std::size_t length = codePoints(label);
    // The default workspace's label can be longer than the column ("backend*" is 8 against 7).
    // Without this test the unsigned subtraction would wrap and ask for an enormous padding.
    if (length < width) label.append(width - length, ' ');
    detail.line("  " + label + "  " + ctx.palette().dim(ctx.outLine(workspaces[i].Role)));
    const std::optional<sdk::UsageBillBreakdown>& bill = summary.billing[i].data;
    // The workspace's own line is already out, so a missing bill costs only the two lines below.
    if (!bill) continue;
    detail.line(fmt::format("    CPU {}  Mem {}  Egress {}", formatCents(bill->CPU.TotalCents),
                            formatCents(bill->Memory.TotalCents),
                            formatCents(bill->Egress.TotalCents)));
    // The dates go through outText because shortDate hands back the server's text as it came when
    // it cannot parse it.
    detail.line(fmt::format("    Bill {}  {}", formatCents(bill->CurrentBillCents),
                            ctx.palette().dim(ctx.outText(shortDate(bill->PeriodStart) + " – " +
                                                          shortDate(bill->PeriodEnd)))));
  }
}

void printSummary(const Context& ctx, const Summary& summary) {
  const sdk::AccountStatus& account = summary.account;
  const config::Resolved& resolved = ctx.resolvedConfig;
  term::Detail detail = term::newDetail(ctx.palette(), "Account");
  if (!account.Email.empty()) detail.kv("Email", ctx.outLine(account.Email));
  detail.kv("Plan",
            account.SubscriptionTier.empty() ? "free" : ctx.outLine(account.SubscriptionTier));

  detail.blank().section("Config");
  // Marks an unset workspace or project as a default instead of leaving a blank value. The URLs
  // below are skipped when empty.
  auto orDefault = [&](const std::string& value) {
    return value.empty() ? ctx.palette().dim("(default)") : ctx.outLine(value);
  };
  detail.kv("Workspace", orDefault(resolved.Workspace));
  detail.kv("Project", orDefault(resolved.Project));
  if (!resolved.APIURL.empty()) detail.kv("API URL", ctx.outLine(resolved.APIURL));
  if (!resolved.OAuthURL.empty()) detail.kv("OAuth URL", ctx.outLine(resolved.OAuthURL));
  if (!resolved.WebURL.empty()) detail.kv("Web URL", ctx.outLine(resolved.WebURL));
  // The conditional binds more loosely than +, so the reason is joined to "no" alone and "yes"
  // stands by itself.
  detail.kv("Config Valid", summary.validation.Valid
                                ? ctx.palette().success("yes")
                                : ctx.palette().error("no") + "  " +
                                      ctx.palette().dim(ctx.outText(summary.validation.Error)));

  if (summary.workspaces && !summary.workspaces->empty()) {
    detail.blank().section("Workspaces");
    addWorkspaces(ctx, detail, summary);
  }

  detail.blank();
  if (account.HasGitHubApp) {
    detail.kv("GitHub App", ctx.palette().success("installed") + "  " +
                                ctx.palette().dim("deploy from GitHub repos"));
  } else {
    detail.kv("GitHub App", ctx.palette().dim("not installed") + "  " +
                                ctx.palette().dim(fmt::format(
                                    "install at {} to deploy GitHub repos", settings::kWebDomain)));
  }
  if (account.HasGitHubOAuth) {
    std::string user =
        account.GitHubUsername.empty() ? "" : " (" + ctx.outLine(account.GitHubUsername) + ")";
    detail.kv("GitHub OAuth", ctx.palette().success("connected") + user + "  " +
                                  ctx.palette().dim("agents can create GitHub repos"));
  } else {
    detail.kv("GitHub OAuth", ctx.palette().dim("not connected") + "  " +
                                  ctx.palette().dim("connect to let agents create GitHub repos"));
  }
  // Shown whenever scopes were reported, independently of the connection status above.
  if (!account.GitHubScopes.empty()) {
    detail.kv("OAuth Scopes",
              ctx.outText(fmt::format("{}", fmt::join(account.GitHubScopes, ", "))));
  }
  ctx.out() << '\n' << detail.String() << "\n\n";
}

}  // namespace

// Both printers run after all the answers are in, so a fatal error on the account leaves no
// half-printed summary.
void runWhoami(Context& ctx) {
  sdk::Client client = ctx.newClient();

  // The account, the workspace list and the context check go out together; the check
  // depends on neither, so it goes along instead of costing a round trip of its own.
  Summary summary;
  sdk::Pending<std::optional<sdk::AccountStatus>> account = client.StartGetAccountStatus();
  sdk::Pending<std::vector<sdk::Workspace>> workspaces = client.StartListWorkspaces();
  ContextCheck check(ctx, client);
  // Two different failures: orFatal ends the run when the request failed, the next line when it
  // succeeded but brought no account.
  std::optional<sdk::AccountStatus> status = orFatal(account.get());
  if (!status) fatal("Could not fetch account");

  summary.account = std::move(*status);
  // Not fatal: without the list the summary goes out with no workspaces and no bills.
  if (Result<std::vector<sdk::Workspace>> listed = workspaces.get()) {
    summary.workspaces = std::move(*listed);
  }
  summary.validation = configuredContextValidation(ctx, check);

  // One bill per workspace, all on their way at once; slot i belongs to workspace i, so the
  // output keeps the list's order whatever order the answers come in. A failed bill leaves
  // its slot empty.
  if (summary.workspaces) {
    // All slots must exist before the requests start, because fanOut takes their number and both
    // callbacks index into them.
    for (const sdk::Workspace& ws : *summary.workspaces) {
      summary.billing.push_back({ws.Slug.str(), std::nullopt});
    }
    // The callbacks hold references to locals and the printers read the slots straight afterwards,
    // so this relies on fanOut returning only once every answer has been handled.
    sdk::fanOut<sdk::UsageBillBreakdown>(
        summary.billing.size(),
        [&](std::size_t i) { return client.StartGetUsageBillBreakdown(summary.billing[i].slug); },
        [&](std::size_t i, Result<sdk::UsageBillBreakdown> bill) {
          if (bill) summary.billing[i].data = std::move(*bill);
        });
  }

  if (ctx.jsonOutput) {
    printSummaryJSON(ctx, summary);
  } else {
    printSummary(ctx, summary);
  }
}

std::unique_ptr<cli::Command> newWhoamiCommand() {
  auto command = std::make_unique<Command>(ContextUse::Quiet);
  command->use = "whoami";
  command->aliases = {"account"};
  command->shortDescription = "Show account info, plan, usage, and GitHub connection status";
  command->examples = "orvex whoami\norvex whoami --json";
  command->run = handler([](Context& ctx, const cli::Command&, const Args&) { runWhoami(ctx); });
  return command;
}

}  // namespace orvex::cmd
