// `orvex secret`: import, set, list and remove the environment variables of a service. Setting
// and removing make the platform redeploy the service.
//
// Values are the user's secrets. Only `secret list` shows them (reading one's own variables is
// its purpose); no failure text, JSON failure or other line ever carries one.
#include <algorithm>
#include <string_view>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "cli/text.h"
#include "cmd/command.h"
#include "cmd/commands.h"
#include "cmd/env_input.h"
#include "cmd/fatal.h"
#include "cmd/root.h"
#include "cmd/sent_values.h"
#include "cmd/services.h"
#include "sdk/client.h"
#include "sdk/records/secrets.h"
#include "sdk/records/services.h"
#include "sys/json.h"
#include "term/print.h"
#include "term/style.h"

namespace orvex::cmd {
namespace {

// Changes and shows the environment variables of one service. `import` and `set` both turn their
// input into a list of pairs and meet in sendSecrets; `delete` and `unset` meet in removeSecrets;
// `list` only reads, through findService. The input is parsed in full before a request goes out,
// and a failed request ends the run, so a success line or JSON result appears only after the
// platform has accepted the change. Project and workspace for the changes come from
// ctx.resolvedConfig.
struct SetOptions {
  std::string service;
  std::vector<sdk::EnvVar> vars;
  // False merges the pairs into the variables the service already has; true also removes those not
  // named in vars.
  bool replace = false;
};

// Sends the pairs in the order given; a failure ends the run without any of their values.
void sendSecrets(Context& ctx, const sdk::Client& client, const SetOptions& opts) {
  sdk::SetSecretsInput input;
  input.Name = opts.service;
  input.Project = ctx.resolvedConfig.Project;
  input.WorkspaceSlug = ctx.resolvedConfig.Workspace;
  input.EnvVars = opts.vars;
  input.Replace = opts.replace;
  Status sent = client.SetSecrets(input);
  // The values go along so that they can be kept out of the failure text, as the platform's
  // message might quote what was sent. A plain orFatal here would lose that protection.
  if (!sent) fatalWithout(sent.error(), valuesOf(opts.vars));
}

// Shared JSON result of import, set and delete; key names the action. Because keys come out
// sorted, the action is not always first: "imported" and "removed" precede "service", but "set"
// follows it.
void printCount(Context& ctx, const char* key, std::int64_t count, const std::string& service) {
  nlohmann::json result;  // sorted keys
  result[key] = count;
  result["service"] = service;
  printJSON(ctx, result);
}

struct ImportOptions {
  std::string service;
  std::string file;  // empty: standard input
  bool replace = false;
};

// Reads all pairs from the file, or from standard input when no file is named, then sends them in
// one request. The reported count is the number of pairs sent, not of variables that changed.
void runSecretImport(Context& ctx, const ImportOptions& opts) {
  sdk::Client client = ctx.newClient();
  // Someone at a terminal would otherwise see the command wait with no word of what it wants.
  if (opts.file.empty() && ctx.inIsTerminal) {
    // Goes to standard error, so standard output stays clean for --json. Piped input and --file do
    // not get this notice.
    ctx.err() << "  "
              << ctx.palette().dim(
                     "Reading KEY=VALUE lines until end of input (Ctrl-D on a line of "
                     "its own)")
              << '\n';
    // The read below blocks, so the notice has to be out before it starts.
    ctx.err().flush();
  }
  SetOptions set{
      .service = opts.service,
      .vars = orFatal(opts.file.empty() ? parseEnvReader(ctx.in) : parseEnvFile(opts.file)),
      .replace = opts.replace};
  // Stops before the request. With --replace, an empty list would otherwise go out as the complete
  // new set of variables.
  if (set.vars.empty()) fatal("No variables found in input");
  sendSecrets(ctx, client, set);
  if (ctx.jsonOutput) {
    printCount(ctx, "imported", static_cast<std::int64_t>(set.vars.size()), opts.service);
    return;
  }
  ctx.out() << '\n';
  term::success(ctx.out(), ctx.palette(),
                fmt::format("Imported {} variable(s) into {}", set.vars.size(),
                            ctx.palette().bold(ctx.outLine(opts.service))));
  ctx.out() << '\n';
}

// Takes the pairs without the service name, which the handler has already split off.
void runSecretSet(Context& ctx, const std::string& service, const Args& pairs, bool replace) {
  sdk::Client client = ctx.newClient();
  SetOptions set{.service = service, .vars = {}, .replace = replace};
  // All pairs are checked before anything is sent, so one bad argument leaves the service
  // unchanged. For `secret set myapi A=1 B`, the bad pair has index 1 and is reported as argument
  // 3.
  for (size_t i = 0; i < pairs.size(); ++i) {
    const std::string& pair = pairs[i];
    size_t eq = pair.find('=');
    // An argument without "=" may well be a value typed without its key: it is not repeated.
    // The service is argument 1, so the pairs count from 2.
    if (eq == std::string::npos)
      fatal(fmt::format("Invalid format of argument {} — use KEY=VALUE", i + 2));
    // Splits at the first "=" only, so values may contain more of them: "URL=a=b" gives key "URL"
    // and value "a=b", and "KEY=" gives an empty value.
    set.vars.push_back({pair.substr(0, eq), pair.substr(eq + 1)});
  }
  sendSecrets(ctx, client, set);
  if (ctx.jsonOutput) {
    printCount(ctx, "set", static_cast<std::int64_t>(set.vars.size()), service);
    return;
  }
  ctx.out() << '\n';
  term::success(ctx.out(), ctx.palette(),
                fmt::format("Set {} variable(s) on {}", set.vars.size(),
                            ctx.palette().bold(ctx.outLine(service))));
  ctx.out() << '\n';
}

// The variables come with the service record, so one lookup serves both the existence check and
// the listing. A service that is not found is a failure, while one without variables is a normal
// result.
void runSecretList(Context& ctx, const std::string& name) {
  std::optional<sdk::Service> service = findService(ctx, name);
  if (!service) fatal(fmt::format("Service {} not found", cli::text::quote(name)));
  // Tested before the empty case, so a script receives the list itself even when it has no
  // entries, not the sentence meant for people.
  if (ctx.jsonOutput) {
    printJSON(ctx, service->EnvVars);
    return;
  }
  if (service->EnvVars.empty()) {
    ctx.out() << ctx.palette().dim("  No environment variables") << '\n';
    return;
  }
  ctx.out() << '\n';
  for (const sdk::EnvVar& var : service->EnvVars) {
    // Key and value are made printable by different calls, outLine for the key and outText for the
    // value.
    ctx.out() << "  " << ctx.palette().bold(ctx.outLine(var.Key)) << '=' << ctx.outText(var.Value)
              << '\n';
  }
  term::tableFooter(ctx.out(), ctx.palette(), static_cast<std::int64_t>(service->EnvVars.size()),
                    "variable");
  ctx.out() << '\n';
}

// The one place that sends a removal, used by both delete and unset. It returns only on success;
// orFatal ends the run otherwise, so callers can report the removal without a check of their own.
void removeSecrets(Context& ctx, const std::string& service, const std::vector<std::string>& keys) {
  sdk::Client client = ctx.newClient();
  sdk::DeleteSecretsInput input;
  input.Name = service;
  input.Project = ctx.resolvedConfig.Project;
  input.WorkspaceSlug = ctx.resolvedConfig.Workspace;
  input.Keys = keys;
  orFatal(client.DeleteSecrets(input));
}

// The count is the number of keys typed, not what the platform found: `secret delete myapi A A`
// reports 2.
void runSecretDelete(Context& ctx, const std::string& service, const Args& keys) {
  removeSecrets(ctx, service, keys);
  if (ctx.jsonOutput) {
    printCount(ctx, "removed", static_cast<std::int64_t>(keys.size()), service);
    return;
  }
  ctx.out() << '\n';
  term::success(ctx.out(), ctx.palette(),
                fmt::format("Removed {} variable(s) from {}", keys.size(),
                            ctx.palette().bold(ctx.outLine(service))));
  ctx.out() << '\n';
}

// Differs from delete with one key in its report: "removed" holds the key's name here, where
// delete puts a number. Scripts reading the JSON depend on that difference.
void runSecretUnset(Context& ctx, const std::string& service, const std::string& key) {
  removeSecrets(ctx, service, {key});
  if (ctx.jsonOutput) {
    nlohmann::json result;
    result["removed"] = key;
    result["service"] = service;
    printJSON(ctx, result);
    return;
  }
  ctx.out() << '\n';
  term::success(ctx.out(), ctx.palette(),
                fmt::format("Removed {} from {}", ctx.palette().bold(ctx.outLine(key)),
                            ctx.palette().bold(ctx.outLine(service))));
  ctx.out() << '\n';
}

}  // namespace

// Builds the `secret` group and its five subcommands. All are marked Validate, so preRun prints
// its configuration hints outside JSON mode and may start the context check before the handler
// runs.
std::unique_ptr<cli::Command> newSecretCommand() {
  auto group = std::make_unique<Command>(ContextUse::Validate);
  group->use = "secret";
  group->aliases = {"secrets", "env"};
  group->shortDescription = "Set, list, and remove environment variables and secrets on a service";
  group->examples =
      "orvex secret import myapi --file .env\n"
      "cat .env | orvex secret import myapi\n"
      "orvex secret set myapi KEY1=value1 KEY2=value2\n"
      "orvex secret list myapi\n"
      "orvex secret unset myapi DATABASE_URL\n"
      "orvex secret delete myapi KEY1 KEY2";

  auto import = std::make_unique<Command>(ContextUse::Validate);
  import->use = "import <service>";
  import->shortDescription = "Import env vars from file or stdin";
  import->longDescription =
      "Reads KEY=VALUE pairs and merges them with existing vars. Triggers a redeploy.";
  import->examples =
      "# From file\n"
      "orvex secret import myapi --file .env\n"
      "\n"
      "# From stdin\n"
      "cat .env | orvex secret import myapi\n"
      "\n"
      "# Replace all vars (removes unspecified)\n"
      "orvex secret import myapi --file .env --replace";
  import->args = exactArgs(1);
  import->flags().addText("file", 0, "", "Read env vars from file (default: stdin)");
  import->flags().addBool("replace", 0, false, "Replace all vars (remove unspecified)");
  import->run = handler([](Context& ctx, const cli::Command& command, const Args& args) {
    // An absent --file arrives as an empty string, which runSecretImport takes to mean standard
    // input.
    runSecretImport(ctx, {.service = args[0],
                          .file = command.getText("file"),
                          .replace = command.getBool("replace")});
});

auto set = std::make_unique<Command>(ContextUse::Validate);
set->use = "set <service> KEY=VALUE [KEY=VALUE ...]";
set->shortDescription = "Set one or more env vars";
set->longDescription = "Sets variables and triggers a redeploy. Merges with existing vars.";
// The service counts as an argument, so one call accepts 1 to 99 pairs.
set->args = rangeArgs(2, 100);
set->flags().addBool("replace", 0, false, "Replace all vars (remove unspecified)");
set->run = handler([](Context& ctx, const cli::Command& command, const Args& args) {
  // Drops the service and passes on the rest. The minimum of two arguments guarantees that begin()
  // + 1 is valid and that at least one pair remains.
  runSecretSet(ctx, args[0], Args(args.begin() + 1, args.end()), command.getBool("replace"));
});

auto list = std::make_unique<Command>(ContextUse::Validate);
list->use = "list <service>";
list->shortDescription = "List env vars for a service";
list->args = exactArgs(1);
list->run = handler(
    [](Context& ctx, const cli::Command&, const Args& args) { runSecretList(ctx, args[0]); });

auto remove = std::make_unique<Command>(ContextUse::Validate);
remove->use = "delete <service> KEY [KEY ...]";
remove->shortDescription = "Remove env vars from a service";
remove->longDescription = "Removes variables and triggers a redeploy.";
// As with set, the limits include the service: 1 to 99 keys, never an empty list.
remove->args = rangeArgs(2, 100);
remove->run = handler([](Context& ctx, const cli::Command&, const Args& args) {
  runSecretDelete(ctx, args[0], Args(args.begin() + 1, args.end()));
});

auto unset = std::make_unique<Command>(ContextUse::Validate);
unset->use = "unset <service> <key>";
unset->shortDescription = "Remove a single env var";
unset->args = exactArgs(2);
unset->run = handler([](Context& ctx, const cli::Command&, const Args& args) {
  runSecretUnset(ctx, args[0], args[1]);
});

// The group takes ownership here; the local pointers are empty afterwards, so flags and handlers
// must be set above.
group->addCommand(std::move(import));
group->addCommand(std::move(set));
group->addCommand(std::move(list));
group->addCommand(std::move(remove));
group->addCommand(std::move(unset));
return group;
}  // namespace orvex::cmd

}  // namespace orvex::cmd
