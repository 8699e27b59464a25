#include <iostream>

#include <fmt/format.h>

#include "cmd/commands.h"
#include "cmd/fatal.h"
#include "cmd/root.h"
#include "term/layout.h"
#include "term/print.h"
#include "term/prompt.h"
#include "term/style.h"

namespace orvex::cmd {
namespace {

void runProjectList(cli::Command& command, const std::vector<std::string>&) {
  sdk::Client client = newClient();
  Result<std::vector<sdk::Project>> projects = client.ListProjects(resolvedConfig.Workspace);
  if (!projects) fatal(projects.error().message());
  std::ostream& out = command.out();
  if (jsonOutput) {
    term::printJSON(out, *projects);
    return;
  }
  if (projects->empty()) {
    out << term::dimStyle("  No projects") << '\n';
  } else {
    std::vector<std::vector<std::string>> rows;
    for (const sdk::Project& p : *projects) rows.push_back({p.Name, p.Slug});
    out << '\n' << term::styledTable({"NAME", "SLUG"}, rows) << '\n';
    term::tableFooter(out, static_cast<int>(projects->size()), "project");
  }
  printSubcommands(command);
}

void runProjectCreate(cli::Command& command, const std::vector<std::string>& args) {
  sdk::Client client = newClient();
  Result<sdk::Project> project = client.CreateProject(args[0], resolvedConfig.Workspace);
  if (!project) fatal(project.error().message());
  if (jsonOutput) {
    term::printJSON(command.out(), *project);
    return;
  }
  term::success(
      command.out(),
      fmt::format("Project created: {} ({})", term::boldStyle(project->Name), project->Slug),
      jsonOutput);
}

void runProjectDelete(cli::Command& command, const std::vector<std::string>& args) {
  const std::string& slug = args[0];
  if (!command.getBool("yes") && !jsonOutput) {
    std::string question =
        fmt::format("Delete project {} and all its services? [y/N] ", term::boldStyle(slug));
    if (term::confirm(std::cin, command.out(), question) != term::Confirmation::Yes) {
      command.out() << term::dimStyle("  Cancelled") << '\n';
      return;
    }
  }
  sdk::Client client = newClient();
  if (Status deleted = client.DeleteProject(slug, resolvedConfig.Workspace); !deleted) {
    fatal(deleted.error().message());
  }
  if (jsonOutput) {
    sys::Json result;
    result["deleted"] = true;
    result["slug"] = slug;
    term::printJSON(command.out(), result);
    return;
  }
  term::success(command.out(), fmt::format("Project {} deleted", term::boldStyle(slug)),
                jsonOutput);
}

}  // namespace

std::unique_ptr<cli::Command> newProjectCommand() {
  auto group = std::make_unique<cli::Command>();
  group->use = "project";
  group->aliases = {"projects", "proj"};
  group->shortDescription = "List and manage projects. Services are grouped into projects.";
  group->examples = "orvex project\norvex project delete my-project";
  group->run = runProjectList;

  auto create = std::make_unique<cli::Command>();
  create->use = "create <name>";
  create->shortDescription = "Create a new project";
  create->args = exactArgs(1);
  create->run = runProjectCreate;

  auto remove = std::make_unique<cli::Command>();
  remove->use = "delete <slug>";
  remove->shortDescription = "Delete a project and all its services";
  remove->args = exactArgs(1);
  remove->run = runProjectDelete;
  remove->flags().addBool("yes", 'y', false, "Skip confirmation");

  group->addCommand(std::move(create));
  group->addCommand(std::move(remove));
  return group;
}

}  // namespace orvex::cmd
