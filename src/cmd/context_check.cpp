#include "cmd/context_check.h"

#include <algorithm>
#include <optional>

#include <fmt/format.h>

#include "cli/text.h"
#include "cmd/command.h"
#include "term/style.h"

namespace orvex::cmd {

std::string configuredWorkspaceLabel(const config::Resolved& resolved) {
  return resolved.Workspace.empty() ? "default" : resolved.Workspace;
}

void printConfigHints(const Context& context) {
  const config::Resolved& resolved = context.resolvedConfig;
  // The values may come from a file someone else wrote.
  std::string line = "  " + term::dimStyle("▸") +
                     " workspace=" + context.errText(configuredWorkspaceLabel(resolved));
  if (!resolved.Project.empty()) line += "  project=" + context.errText(resolved.Project);
  std::vector<std::string> parts;
  for (config::Setting setting : {config::Setting::Workspace, config::Setting::Project}) {
    if (std::optional<config::Source> source = resolved.sourceOf(setting)) {
      parts.push_back(fmt::format("{} {}", config::keyOf(setting), config::sourceLabel(*source)));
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

}  // namespace orvex::cmd
