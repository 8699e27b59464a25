/*
 * Fills the root command with its families without building them. A table pairs the name, aliases
 * and one-line description of each family with the function that constructs it, and
 * registerCommands hands the entries to the root in table order. Constructors are passed as
 * function pointers and not called here.
 */
#include "cmd/commands.h"

#include "cmd/root.h"

namespace orvex::cmd {

// The top-level commands by what the root's help and the dispatch need of them; each family
// is built only when a command line reaches it (or the whole tree is read, for the manual
// page). An entry that no longer matches its family fails every walk of the tree.
void registerCommands(cli::Command& root) {
  // The fields are name, aliases, description, a bool that is false in every entry, and the
  // constructor. Name and description repeat what the constructor sets: the "chat" entry carries
  // the same two strings that newChatCommand assigns to `use` and `shortDescription`, so a change
  // to one must be made in both places. A new family needs its constructor declared in
  // cmd/commands.h and an entry here.
  cli::LazyCommand entries[] = {
      {"login", {}, "Authenticate with Orvex via browser OAuth or API key", false, newLoginCommand},
      {"whoami",
       {"account"},
       "Show account info, plan, usage, and GitHub connection status",
       false,
       newWhoamiCommand},
      {"deploy", {}, "Deploy a service for the first time", false, newDeployCommand},
      {"service",
       {"services"},
       "List all deployed services or show details for one",
       false,
       newServiceCommand},
      {"repo",
       {"repos"},
       "Create repos and get git remotes for pushing code",
       false,
       newRepoCommand},
      {"status",
       {},
       "Get service details with optional logs and CPU/memory/network metrics",
       false,
       newStatusCommand},
      {"metrics", {}, "View CPU/memory/network metrics for a service", false, newMetricsCommand},
      {"redeploy",
       {},
       "Rebuild and redeploy a service, optionally updating its config",
       false,
       newRedeployCommand},
      {"workspace",
       {"workspaces", "ws"},
       "Create and manage team workspaces, members, and invites",
       false,
       newWorkspaceCommand},
      {"exec", {}, "Run a command in a running service container", false, newExecCommand},
      {"logs", {}, "View build or runtime logs for a service", false, newLogsCommand},
      {"secret",
       {"secrets", "env"},
       "Set, list, and remove environment variables and secrets on a service",
       false,
       newSecretCommand},
      {"delete", {}, "Permanently delete a service and its deployment", false, newDeleteCommand},
      {"domain",
       {"domains"},
       "Attach or remove custom domains from services",
       false,
       newDomainCommand},
      {"dns", {}, "Manage DNS zones and records for delegated domains", false, newDNSCommand},
      {"project",
       {"projects", "proj"},
       "List and manage projects. Services are grouped into projects.",
       false,
       newProjectCommand},
      {"template",
       {"templates"},
       "Deploy pre-configured stacks with a single command",
       false,
       newTemplateCommand},
      {"config",
       {},
       "Set default workspace and project so you don't need --workspace and --project on every "
       "command",
       false,
       newConfigCommand},
      {"update", {}, "Check for updates and show how to upgrade", false, newUpdateCommand},
      {"chat",
       {},
       "Send and read messages in workspace or project channels",
       false,
       newChatCommand},
  };
  // The loop variable is a non-const reference so that std::move can really move the strings and
  // aliases out. The array is local and isn't read again afterwards.
  for (cli::LazyCommand& entry : entries) root.addLazyCommand(std::move(entry));
}

}  // namespace orvex::cmd
