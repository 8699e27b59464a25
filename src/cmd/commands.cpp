/*
 * Builds the top-level command families and hands each one to the root, which takes over its
 * ownership, in one fixed order. A constructor that is declared in the header but not called here
 * adds nothing to the root through this function.
 */
#include "cmd/commands.h"

#include "cmd/root.h"

namespace orvex::cmd {

void registerCommands(cli::Command& root) {
  root.addCommand(newLoginCommand());
  root.addCommand(newWhoamiCommand());
  root.addCommand(newDeployCommand());
  root.addCommand(newServiceCommand());
  root.addCommand(newRepoCommand());
  root.addCommand(newStatusCommand());
  root.addCommand(newMetricsCommand());
  root.addCommand(newRedeployCommand());
  root.addCommand(newWorkspaceCommand());
  root.addCommand(newExecCommand());
  root.addCommand(newLogsCommand());
  root.addCommand(newSecretCommand());
  root.addCommand(newDeleteCommand());
  root.addCommand(newDomainCommand());
  root.addCommand(newDNSCommand());
  root.addCommand(newProjectCommand());
  root.addCommand(newTemplateCommand());
  root.addCommand(newConfigCommand());
  root.addCommand(newUpdateCommand());
  root.addCommand(newChatCommand());
}

}  // namespace orvex::cmd
