#include "cmd/root.h"

#include <algorithm>
#include <iostream>
#include <sstream>

#include <fmt/format.h>

#include "build_settings.h"
#include "cmd/api_client.h"
#include "cmd/fatal.h"
#include "sys/interrupt.h"
#include "term/forms.h"
#include "term/style.h"
#include "term/width.h"

namespace orvex::cmd {

std::string version = "dev";
config::Resolved resolvedConfig;
bool jsonOutput = false;

namespace {

// The root's own value of a persistent flag. A command that declares a local flag of the
// same name takes it for itself, and then the root's stays empty.
std::string rootFlag(const cli::Command& command, std::string_view name) {
  const cli::Flag* flag = command.root().persistentFlags().lookup(name);
  if (flag == nullptr || flag->values.empty()) return "";
  return flag->values.back();
}

bool inList(std::string_view name, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

void preRun(cli::Command& command, const std::vector<std::string>&) {
  jsonOutput = rootFlag(command, "json") == "true";
  resolvedConfig = config::Resolve(rootFlag(command, "api-key"), rootFlag(command, "workspace"),
                                   rootFlag(command, "project"), rootFlag(command, "api-url"),
                                   rootFlag(command, "oauth-url"), rootFlag(command, "web-url"));

  if (inList(command.name(), {"help", "login", "config", "update", "whoami", "workspace"})) {
    return;
  }
  if (command.parent() != nullptr && command.parent()->name() == "config") return;
  if (!jsonOutput) printConfigHints();
  if (!shouldValidateContext(command)) return;
  if (Status status = validateConfiguredContext(newClient()); !status) {
    fatal(status.error().message());
  }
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

int Execute(int argc, char** argv) {
  term::setColorLevel(term::decideColorLevel(term::readColorEnv()));
  sys::setInterruptCleanup(term::restoreTerminal);
  sys::installInterruptHandler();

  std::unique_ptr<cli::Command> root = newRootCommand();
  registerCommands(*root);

  cli::RunOptions options;
  // A development build names no release; it shows what the build recorded instead.
  options.version = version == "dev" ? settings::kDevVersion : version;
  std::vector<std::string> args(argv + 1, argv + argc);
  return cli::execute(*root, args, options);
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

void printSubcommands(const cli::Command& command) {
  std::ostream& out = command.out();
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

sdk::Client newClient() {
  if (resolvedConfig.APIKey.empty()) fatal("Not authenticated. Run: orvex login");
  return sdk::NewClient(resolvedConfig.APIKey, resolvedConfig.APIURL, "", api::NewClient());
}

std::string configuredWorkspaceLabel() {
  return resolvedConfig.Workspace.empty() ? "default" : resolvedConfig.Workspace;
}

std::string sourceLabel(const std::string& source) {
  if (source == "global") return "~/.config/orvex/config";
  if (source == "local") return ".orvex";
  return source;
}

void printConfigHints() {
  std::string line = "  " + term::dimStyle("▸") + " workspace=" + configuredWorkspaceLabel();
  if (!resolvedConfig.Project.empty()) line += "  project=" + resolvedConfig.Project;
  std::vector<std::string> parts;
  for (const char* key : {"workspace", "project"}) {
    auto it = resolvedConfig.Sources.find(key);
    if (it != resolvedConfig.Sources.end()) {
      parts.push_back(std::string(key) + " " + sourceLabel(it->second));
    }
  }
  if (!parts.empty()) line += "  " + term::dimStyle(fmt::format("({})", fmt::join(parts, ", ")));
  std::cerr << line << '\n';
}

bool shouldValidateContext(const cli::Command& command) {
  const cli::Flag* all = command.flag("all");
  if (all != nullptr && all->kind == cli::FlagKind::Bool && command.getBool("all")) return false;
  std::string path = command.commandPath();
  if (path == "orvex delete") return true;
  if (path == "orvex repo token") return false;
  if (path == "orvex repo create" || path == "orvex template deploy") return true;
  for (const cli::Command* c = &command; c != nullptr; c = c->parent()) {
    if (inList(c->name(), {"exec", "logs", "deploy", "domain", "secret", "status", "metrics",
                           "service", "redeploy"})) {
      return true;
    }
  }
  return false;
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
    return fail(listError->wrapAs(fmt::format("configured workspace \"{}\" is not usable: {}",
                                              workspaceLabel, listError->message())));
  }
  if (project.empty()) return {};
  for (const sdk::Project& p : projects) {
    if (p.Slug == project) return {};
  }
  return fail(fmt::format("configured project \"{}\" was not found in workspace \"{}\"{}", project,
                          workspaceLabel, projectListHint(projects)));
}

Status validateConfiguredContext(const sdk::Client& client) {
  std::string label = configuredWorkspaceLabel();
  Result<std::vector<sdk::Project>> projects = client.ListProjects(resolvedConfig.Workspace);
  if (!projects)
    return validateProjectSelection(label, resolvedConfig.Project, {}, &projects.error());
  return validateProjectSelection(label, resolvedConfig.Project, *projects, nullptr);
}

configuredContextValidationResult configuredContextValidation(const sdk::Client& client) {
  configuredContextValidationResult result;
  result.Workspace = configuredWorkspaceLabel();
  result.Project = resolvedConfig.Project;
  Status status = validateConfiguredContext(client);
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
