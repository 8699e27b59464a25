// `orvex project`: list, create and delete the projects of a workspace.
#include <fmt/format.h>

#include "cmd/command.h"
#include "cmd/commands.h"
#include "cmd/confirm.h"
#include "cmd/fatal.h"
#include "cmd/root.h"
#include "sdk/client.h"
#include "sdk/records/projects.h"
#include "sys/json.h"
#include "term/layout.h"
#include "term/print.h"
#include "term/style.h"

namespace orvex::cmd {
namespace {

// Lists, creates and deletes the projects of the configured workspace through the platform client.
// newProjectCommand builds the command tree, and its handlers pass arguments and flags to the run
// functions. Each run function makes its own client, takes the workspace from ctx.resolvedConfig,
// lets orFatal end the run on a failed call, and then prints either JSON or styled text. The
// configuration must therefore be resolved before a handler starts, which preRun in root.cpp does.
void runProjectList(Context& ctx, const cli::Command& command) {
  sdk::Client client = ctx.newClient();
  // The context takes over the records and hands back a reference, so they outlive this call.
  const std::vector<sdk::Project>& projects =
      ctx.keep(orFatal(client.ListProjects(ctx.resolvedConfig.Workspace)));
  if (ctx.jsonOutput) {
    printJSON(ctx, projects);
    return;
  }
  if (projects.empty()) {
    ctx.out() << ctx.palette().dim("  No projects") << '\n';
  } else {
    // The cells are only views, so this storage and the records must both live until writeTable
    // has run. Cells go in row by row in header order: 3 projects give 6 cells, name then slug.
    term::CellTexts texts;
    std::vector<std::string_view> cells;
    cells.reserve(projects.size() * 2);
    for (const sdk::Project& p : projects) {
      cells.push_back(ctx.outCell(p.Name, texts));
      cells.push_back(ctx.outCell(p.Slug, texts));
    }
    ctx.out() << '\n';
    term::writeTable(ctx.out(), ctx.palette(), {"NAME", "SLUG"}, cells);
    ctx.out() << '\n';
    term::tableFooter(ctx.out(), ctx.palette(), static_cast<int>(projects.size()), "project");
  }
  // Reached for an empty list as well, but not in JSON mode, where the output must stay a single
  // JSON value.
  printSubcommands(ctx.out(), ctx.palette(), command);
}

struct CreateOptions {
  std::string name;
};

void runProjectCreate(Context& ctx, const CreateOptions& opts) {
  sdk::Client client = ctx.newClient();
  sdk::Project project = orFatal(client.CreateProject(opts.name, ctx.resolvedConfig.Workspace));
  if (ctx.jsonOutput) {
    printJSON(ctx, project);
    return;
  }
  // The slug comes from the platform's reply and is shown because `project delete` takes the slug,
  // not the name.
  term::success(
      ctx.out(), ctx.palette(),
      fmt::format("Project created: {} ({})", ctx.palette().bold(ctx.outLine(project.Name)),
                  ctx.outLine(project.Slug)));
}

struct DeleteOptions {
  std::string slug;
  bool yes = false;
};

void runProjectDelete(Context& ctx, const DeleteOptions& opts) {
  // Either --yes or --json skips the question, so a JSON run deletes without asking.
  if (!opts.yes && !ctx.jsonOutput) {
    std::string question = fmt::format("Delete project {} and all its services? [y/N] ",
                                       ctx.palette().bold(opts.slug));
    // A refusal leaves before the client is made, so no delete request goes out.
    if (!confirmDeletion(ctx, question)) return;
  }
  sdk::Client client = ctx.newClient();
  orFatal(client.DeleteProject(opts.slug, ctx.resolvedConfig.Workspace));
  if (ctx.jsonOutput) {
    sys::Json result;
    result["deleted"] = true;
    result["slug"] = opts.slug;
    printJSON(ctx, result);
    return;
  }
  term::success(ctx.out(), ctx.palette(),
                fmt::format("Project {} deleted", ctx.palette().bold(opts.slug)));
}

}  // namespace

std::unique_ptr<cli::Command> newProjectCommand() {
  auto group = std::make_unique<Command>(ContextUse::Hint);
  group->use = "project";
  group->aliases = {"projects", "proj"};
  group->shortDescription = "List and manage projects. Services are grouped into projects.";
  group->examples = "orvex project\norvex project delete my-project";
  group->run = handler(
      [](Context& ctx, const cli::Command& command, const Args&) { runProjectList(ctx, command); });

  auto create = std::make_unique<Command>(ContextUse::Hint);
  create->use = "create <name>";
  create->shortDescription = "Create a new project";
  // The count rule is what makes reading args[0] in the handler valid; the same holds for delete
  // below.
  create->args = exactArgs(1);
  create->run = handler([](Context& ctx, const cli::Command&, const Args& args) {
    runProjectCreate(ctx, {.name = args[0]});
  });

  auto remove = std::make_unique<Command>(ContextUse::Hint);
  remove->use = "delete <slug>";
  remove->shortDescription = "Delete a project and all its services";
  remove->args = exactArgs(1);
  remove->flags().addBool("yes", 'y', false, "Skip confirmation");
  remove->run = handler([](Context& ctx, const cli::Command& command, const Args& args) {
    runProjectDelete(ctx, {.slug = args[0], .yes = command.getBool("yes")});
  });

  group->addCommand(std::move(create));
  group->addCommand(std::move(remove));
  return group;
}

}  // namespace orvex::cmd
