// `orvex config`: set defaults in the global or the project-local file, and show the resolved
// configuration with where each value came from.
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "cmd/command.h"
#include "cmd/commands.h"
#include "cmd/fatal.h"
#include "cmd/root.h"
#include "term/print.h"
#include "term/style.h"

namespace orvex::cmd {
namespace {

// `update` is what gets saved; `given` only drives the success lines, so a value can be reported
// under its key without comparing fields again.
struct SetOptions {
  config::Config update;  // the five values as typed; the API key stays empty
  bool local = false;
  // Which value flags were given, in the order their success lines are printed.
  std::vector<std::pair<std::string, std::string>> given;  // key, value as typed
};

// Each row ties a flag to its printed key and to a member pointer, so one loop fills both halves
// of the result. For `--api-url X` it sets `update.APIURL` to X and appends {"api_url", X} to
// `given`.
SetOptions setOptionsFrom(const cli::Command& command) {
  SetOptions opts;
  opts.local = command.getBool("local");
  struct Row {
    const char* flag;
    const char* key;
    std::string config::Config::*field;
  };
  for (Row row : {Row{"workspace", "workspace", &config::Config::Workspace},
                  Row{"project", "project", &config::Config::Project},
                  Row{"api-url", "api_url", &config::Config::APIURL},
                  Row{"oauth-url", "oauth_url", &config::Config::OAuthURL},
                  Row{"web-url", "web_url", &config::Config::WebURL}}) {
    // Read whether or not the flag was typed. The flags default to empty text in newConfigCommand,
    // so one left out leaves its field empty, which runConfigSet relies on. A non-empty default
    // there would be saved on each run.
    opts.update.*row.field = command.getText(row.flag);
    if (command.changed(row.flag)) opts.given.emplace_back(row.key, command.getText(row.flag));
  }
  return opts;
}

// Checks that there is something to save, writes it to one of the two files, then reports each
// value.
void runConfigSet(Context& ctx, const SetOptions& opts) {
  const config::Config& update = opts.update;
  // Tests the values and not which flags were typed, so `--workspace ""` on its own ends here too.
  if (update.Workspace.empty() && update.Project.empty() && update.APIURL.empty() &&
      update.OAuthURL.empty() && update.WebURL.empty()) {
    fatal("Provide at least one of --workspace, --project, --api-url, --oauth-url, or --web-url");
  }
  // A failed save ends the run at this point, so no success line is printed for values that were
  // not written.
  orFatal(opts.local ? config::SaveLocal(update, *ctx.environment)
                     : config::SaveGlobal(update, *ctx.environment),
          "Failed to save");
  // A JSON run prints nothing when the save succeeds.
  if (ctx.jsonOutput) return;
  std::string_view target =
      config::sourceLabel(opts.local ? config::Source::Local : config::Source::Global);
  // Follows the row order in setOptionsFrom: `--project b --workspace a` reports the workspace
  // first.
  for (const auto& [key, value] : opts.given) {
    term::success(ctx.out(), ctx.palette(),
                  fmt::format("Set {}={} in {}", key, ctx.palette().bold(value), target));
  }
}

// A key shown by its first and last characters only, so a screen share or a pasted log does
// not give it away.
std::string maskKey(const term::Palette& palette, const std::string& key) {
  // This text is already styled, so runConfigShow prints it without outText, which would turn
  // control characters in the styling into visible text on a terminal.
  if (key.empty()) return palette.dim("(not set)");
  // The limit is 8 + 4 + 1, so the two ends cannot overlap. A key of 16 bytes shows its first 8
  // and last 4, and the 4 between become the ellipsis.
  if (key.size() >= 13) return key.substr(0, 8) + "…" + key.substr(key.size() - 4);
  // Reached with 4 to 12 bytes. There are four asterisks whatever the length, so a key of 10 and
  // one of 12 look equally long.
  if (key.size() >= 4) return key.substr(0, 4) + "****";
  return "****";
}

// Prints the resolved values held by the context and opens no file itself, so the pre-run hook
// must have filled `resolvedConfig` first.
void runConfigShow(Context& ctx) {
  std::ostream& out = ctx.out();
  const config::Resolved& c = ctx.resolvedConfig;
  // The suffix that follows each value; a setting without a recorded source gets empty
  // parentheses.
  auto source = [&](config::Setting setting) {
    std::optional<config::Source> from = c.sourceOf(setting);
    return ctx.palette().dim("(" + std::string(from ? config::sourceLabel(*from) : "") + ")");
  };
  out << '\n';
  // Values may come from a file someone else wrote.
  std::string key = c.APIKey.empty() ? maskKey(ctx.palette(), c.APIKey)
                                     : ctx.outText(maskKey(ctx.palette(), c.APIKey));
  // Printed even without a key, unlike the rows below, which are left out when empty.
  term::kv(out, ctx.palette(), "API Key", key + " " + source(config::Setting::APIKey));
  struct Row {
    const char* label;
    // Refers to a string inside `resolvedConfig` without copying it, so a row must not be built
    // from a temporary string.
    const std::string& value;
    config::Setting setting;
  };
  for (const Row& row : {Row{"Workspace", c.Workspace, config::Setting::Workspace},
                         Row{"Project", c.Project, config::Setting::Project},
                         Row{"API URL", c.APIURL, config::Setting::APIURL},
                         Row{"OAuth URL", c.OAuthURL, config::Setting::OAuthURL},
                         Row{"Web URL", c.WebURL, config::Setting::WebURL}}) {
    // outLine and not outText, so that a line break inside a value cannot start a new row on a
    // terminal.
    if (!row.value.empty())
      term::kv(out, ctx.palette(), row.label, ctx.outLine(row.value) + " " + source(row.setting));
  }
  out << '\n';
}

}  // namespace

// The group gets no handler of its own; the work is done by its two subcommands, built completely
// before the group takes them over.
std::unique_ptr<cli::Command> newConfigCommand() {
  auto group = std::make_unique<Command>(ContextUse::Quiet);
  group->use = "config";
  group->shortDescription =
      "Set default workspace and project so you don't need --workspace and --project on every "
      "command";
  group->examples =
      "# Set your default workspace and project (recommended)\n"
      "orvex config set --workspace my-team --project backend\n"
      "\n"
      "# Point the CLI at an enterprise Orvex host\n"
      "orvex config set --api-url https://orvex.example.com/graphql --oauth-url "
      "https://auth.orvex.example.com --web-url https://orvex.example.com\n"
      "\n"
      "# Per-repo override via local .orvex file\n"
      "orvex config set --workspace my-team --local\n"
      "\n"
      "# View current config\n"
      "orvex config show";

  auto set = std::make_unique<Command>(ContextUse::Quiet);
  set->use =
      "set [--workspace <slug>] [--project <slug>] [--api-url <url>] [--oauth-url <url>] "
      "[--web-url <url>]";
  set->shortDescription = "Set default workspace, project, and host URLs";
  set->longDescription =
      "Set workspace, project, and host URL defaults. Saves to global config by default, use "
      "--local for project-scoped.";
  set->args = cli::noArgs();
  set->run = handler([](Context& ctx, const cli::Command& command, const Args&) {
    runConfigSet(ctx, setOptionsFrom(command));
  });
  // A reference into `set`, so the flags are added while this function still owns the command.
  cli::FlagSet& flags = set->flags();
  flags.addBool("global", 0, true, "Save to global config (~/.config/orvex/config)");
  flags.addBool("local", 0, false, "Save to local config (.orvex)");
  flags.addText("workspace", 'w', "", "Default workspace slug");
  flags.addText("project", 'p', "", "Default project slug");
  flags.addText("api-url", 0, "", "GraphQL API URL");
  flags.addText("oauth-url", 0, "", "OAuth server URL");
  flags.addText("web-url", 0, "", "Orvex web app URL");

  auto show = std::make_unique<Command>(ContextUse::Quiet);
  show->use = "show";
  show->shortDescription = "Show current config";
  show->args = cli::noArgs();
  show->run = handler([](Context& ctx, const cli::Command&, const Args&) { runConfigShow(ctx); });

  // The group owns both commands from here on, and the local pointers are null afterwards.
  group->addCommand(std::move(set));
  group->addCommand(std::move(show));
  return group;
}

}  // namespace orvex::cmd
