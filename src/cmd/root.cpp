#include "cmd/root.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <sstream>

#include <fmt/format.h>

#include "build_settings.h"
#include "cli/text.h"
#include "cmd/command.h"
#include "cmd/fatal.h"
#include "sys/interrupt.h"
#include "sys/json.h"
#include "sys/terminal.h"
#include "term/forms.h"
#include "term/style.h"
#include "term/width.h"

namespace orvex::cmd {

std::string version = "dev";
std::string devVersion = "unknown (built from source)";

namespace {

// The root's own value of a persistent flag. A command that declares a local flag of the
// same name takes it for itself, and then the root's stays empty.
std::string rootFlag(const cli::Command& command, std::string_view name) {
  const cli::Flag* flag = command.root().persistentFlags().lookup(name);
  if (flag == nullptr || flag->values.empty()) return "";
  return flag->values.back();
}

void preRun(cli::RunContext& runContext, cli::Command& command, const std::vector<std::string>&) {
  Context& context = Context::of(runContext);
  context.jsonOutput = rootFlag(command, "json") == "true";
  context.resolvedConfig = config::Resolve(
      rootFlag(command, "api-key"), rootFlag(command, "workspace"), rootFlag(command, "project"),
      rootFlag(command, "api-url"), rootFlag(command, "oauth-url"), rootFlag(command, "web-url"),
      *context.environment);
  // Configuration files that were ignored, each named once; their paths may hold anything.
  std::vector<std::string> printed;
  for (const std::string& warning : context.resolvedConfig.Warnings) {
    if (std::find(printed.begin(), printed.end(), warning) != printed.end()) continue;
    printed.push_back(warning);
    context.err << "  " << term::warnStyle("Warning:") << ' ' << context.errText(warning) << '\n';
  }

  if (contextUseOf(command) == ContextUse::Quiet) return;
  if (!context.jsonOutput) printConfigHints(context);
  if (!shouldValidateContext(command)) return;
  orFatal(validateConfiguredContext(context, context.newClient()));
}

// How many times faster than real time the run's clock goes: the variable
// ORVEX_TEST_TIME_SCALE, a whole number from 2 to 10000, lets end-to-end tests run the
// deployment wait (its pauses and its limit) quickly. It is no user setting and no help text
// names it; any other value leaves the clock alone. Only builds with tests read it.
std::optional<std::int64_t> testTimeScale() {
#ifdef ORVEX_TEST_HOOKS
  const char* text = std::getenv("ORVEX_TEST_TIME_SCALE");
  if (text == nullptr) return std::nullopt;
  std::string_view digits(text);
  std::int64_t factor = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), factor);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  if (factor < 2 || factor > 10000) return std::nullopt;
  return factor;
#else
  return std::nullopt;
#endif
}

cli::ArgsRule countRule(int min, int max) {
  return [min, max](const cli::Command&, const std::vector<std::string>& args) {
    auto count = static_cast<int>(args.size());
    if (count < min || count > max) return cli::ArgsVerdict::helpAndFail();
    return cli::ArgsVerdict::ok();
  };
}

}  // namespace

std::unique_ptr<cli::Command> newRootCommand() {
  auto root = std::make_unique<cli::Command>();
  root->use = "orvex";
  root->shortDescription =
      fmt::format("Deploy apps and services to the cloud in seconds ({})", settings::kWebDomain);
  root->persistentPreRun = preRun;
  root->manSections = {
      {"ENVIRONMENT",
       "Settings from the environment override both configuration files; flags override them.",
       {{"ORVEX_API_KEY", "API key or access token."},
        {"ORVEX_WORKSPACE", "Workspace slug."},
        {"ORVEX_PROJECT", "Project slug."},
        {"ORVEX_API_URL", "GraphQL API address."},
        {"ORVEX_OAUTH_URL, ORVEX_MCP_URL",
         "OAuth server address (the second when the first is empty)."},
        {"ORVEX_WEB_URL", "Web app address."},
        {"NO_COLOR, CLICOLOR, CLICOLOR_FORCE",
         "No colour when NO_COLOR is set or CLICOLOR=0; CLICOLOR_FORCE=1 forces it."},
        {"BROWSER", "The program that opens the browser for the login (else xdg-open)."},
        {"HTTPS_PROXY, NO_PROXY, SSL_CERT_FILE, SSL_CERT_DIR, CURL_CA_BUNDLE",
         "Proxy and certificate authorities for HTTPS requests."}}},
      {"FILES",
       "Both files are JSON objects with the keys api_key, workspace, project, api_url, oauth_url "
       "and web_url, written with permission 0600.",
       {{"~/.config/orvex/config", "The global configuration, written by config set and login."},
        {".orvex",
         "The project-local configuration, found in the working directory or the nearest parent; "
         "written by config set --local and login --global=false."}}},
      {"EXIT STATUS",
       "",
       {{"0", "Success, including a cancelled confirmation."},
        {"1",
         "Any failure: usage error, wrong argument count, platform or network error, a cancelled "
         "login."},
        {"130", "Interrupted with Ctrl-C."},
        {"129, 131, 143", "Ended by SIGHUP, SIGQUIT or SIGTERM."},
        {"other",
         "exec passes on the remote command's exit code (1 for a code outside 0 to 255)."}}},
  };
  cli::FlagSet& flags = root->persistentFlags();
  flags.addBool("json", 0, false, "Output as JSON");
  flags.addText("api-key", 0, "", "API key (overrides config)");
  flags.addText("workspace", 'w', "", "Workspace slug (overrides config)");
  flags.addText("project", 0, "", "Project slug (overrides config)");
  flags.addText("api-url", 0, "", "GraphQL API URL (overrides config)");
  flags.addText("oauth-url", 0, "", "OAuth server URL (overrides config)");
  flags.addText("web-url", 0, "", "Orvex web app URL (overrides config)");
  return root;
}

int run(Context& context, const std::vector<std::string>& args) {
  std::unique_ptr<cli::Command> root = newRootCommand();
  registerCommands(*root);
  cli::RunOptions options;
  // A development build names no release; it shows what the build recorded instead.
  options.version = version == "dev" ? devVersion : version;
  try {
    int status = cli::execute(*root, args, options, context);
    return status == 0 ? context.exitStatus : status;
  } catch (const Failure& failure) {
    context.out.flush();  // what the command printed comes before its failure
    if (!failure.reported()) {
      printFailure(context.err, failure.message(), context.jsonOutput, context.errIsTerminal,
                   &failure.hintSource());
    }
    return 1;
  }
}

int Execute(int argc, char** argv) {
  term::setColorLevel(term::decideColorLevel(term::readColorEnv()));
  sys::setInterruptCleanup(term::restoreTerminal);
  sys::installInterruptHandler();

  Context context(std::cin, std::cout, std::cerr);
  context.inIsTerminal = isatty(STDIN_FILENO) == 1;
  context.outIsTerminal = isatty(STDOUT_FILENO) == 1;
  context.errIsTerminal = isatty(STDERR_FILENO) == 1;
  context.width = sys::terminalColumns(STDOUT_FILENO);
  context.forms = term::FormIO::standard();
  std::optional<sys::ScaledClock> fastClock;
  if (std::optional<std::int64_t> factor = testTimeScale()) {
    context.clock = &fastClock.emplace(sys::systemClock(), *factor);
  }
  std::vector<std::string> args(argv + 1, argv + argc);
  try {
    return run(context, args);
  } catch (const std::exception& e) {
    // A fault of the program itself: still a failure with a message, never an abort.
    printFailure(context.err, std::string("internal error: ") + e.what(), context.jsonOutput,
                 context.errIsTerminal);
    return 1;
  }
}

cli::ArgsRule exactArgs(int n) {
  return countRule(n, n);
}
cli::ArgsRule maxArgs(int n) {
  return countRule(0, n);
}
cli::ArgsRule rangeArgs(int min, int max) {
  return countRule(min, max);
}

void printSubcommands(std::ostream& out, const cli::Command& command) {
  out << '\n' << term::boldStyle("  Commands") << '\n';
  for (const auto& child : command.commands()) {
    if (child->hidden) continue;
    out << "    " << term::padRight(term::accentStyle(child->name()), 20) << ' '
        << term::dimStyle(child->shortDescription) << '\n';
  }
  if (!command.examples.empty()) {
    out << '\n' << term::boldStyle("  Examples") << '\n';
    std::istringstream lines(command.examples);
    for (std::string line; std::getline(lines, line);) {
      out << "    " << (line.rfind('#', 0) == 0 ? term::dimStyle(line) : line) << '\n';
    }
  }
  out << '\n'
      << term::dimStyle(fmt::format("  Use \"orvex {} <command> --help\" for more information.",
                                    command.name()))
      << "\n\n";
}

std::string configuredWorkspaceLabel(const config::Resolved& resolved) {
  return resolved.Workspace.empty() ? "default" : resolved.Workspace;
}

std::string sourceLabel(const std::string& source) {
  if (source == "global") return "~/.config/orvex/config";
  if (source == "local") return ".orvex";
  return source;
}

void printConfigHints(const Context& context) {
  const config::Resolved& resolved = context.resolvedConfig;
  // The values may come from a file someone else wrote.
  std::string line = "  " + term::dimStyle("▸") +
                     " workspace=" + context.errText(configuredWorkspaceLabel(resolved));
  if (!resolved.Project.empty()) line += "  project=" + context.errText(resolved.Project);
  std::vector<std::string> parts;
  for (const char* key : {"workspace", "project"}) {
    auto it = resolved.Sources.find(key);
    if (it != resolved.Sources.end()) {
      parts.push_back(std::string(key) + " " + sourceLabel(it->second));
    }
  }
  if (!parts.empty()) line += "  " + term::dimStyle(fmt::format("({})", fmt::join(parts, ", ")));
  context.err << line << '\n';
}

bool shouldValidateContext(const cli::Command& command) {
  // Listing across every workspace needs no configured workspace to exist.
  const cli::Flag* all = command.flag("all");
  if (all != nullptr && all->kind == cli::FlagKind::Bool && command.getBool("all")) return false;
  return contextUseOf(command) == ContextUse::Validate;
}

std::string projectListHint(const std::vector<sdk::Project>& projects) {
  if (projects.empty()) return "";
  std::vector<std::string> slugs;
  for (const sdk::Project& p : projects) slugs.push_back(p.Slug);
  std::sort(slugs.begin(), slugs.end());
  return fmt::format("; available projects: {}", fmt::join(slugs, ", "));
}

Status validateProjectSelection(const std::string& workspaceLabel, const std::string& project,
                                const std::vector<sdk::Project>& projects, const Error* listError) {
  if (listError != nullptr) {
    return fail(
        listError->wrapAs(fmt::format("configured workspace {} is not usable: {}",
                                      cli::text::quote(workspaceLabel), listError->message())));
  }
  if (project.empty()) return {};
  for (const sdk::Project& p : projects) {
    if (p.Slug == project) return {};
  }
  return fail(fmt::format("configured project {} was not found in workspace {}{}",
                          cli::text::quote(project), cli::text::quote(workspaceLabel),
                          projectListHint(projects)));
}

Status validateConfiguredContext(const Context& context, const sdk::Client& client) {
  const config::Resolved& resolved = context.resolvedConfig;
  std::string label = configuredWorkspaceLabel(resolved);
  Result<std::vector<sdk::Project>> projects = client.ListProjects(resolved.Workspace);
  if (!projects) return validateProjectSelection(label, resolved.Project, {}, &projects.error());
  return validateProjectSelection(label, resolved.Project, *projects, nullptr);
}

configuredContextValidationResult configuredContextValidation(const Context& context,
                                                              const sdk::Client& client) {
  configuredContextValidationResult result;
  result.Workspace = configuredWorkspaceLabel(context.resolvedConfig);
  result.Project = context.resolvedConfig.Project;
  Status status = validateConfiguredContext(context, client);
  result.Valid = static_cast<bool>(status);
  if (!status) result.Error = status.error().message();
  return result;
}

void to_json(sys::Json& json, const configuredContextValidationResult& result) {
  json = sys::Json::object();
  json["workspace"] = result.Workspace;
  if (!result.Project.empty()) json["project"] = result.Project;
  json["valid"] = result.Valid;
  if (!result.Error.empty()) json["error"] = result.Error;
}

}  // namespace orvex::cmd
