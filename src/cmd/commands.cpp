#include "cmd/commands.h"

#include "cmd/root.h"

namespace orvex::cmd {

void registerCommands(cli::Command& root) {
  root.addCommand(newLoginCommand());
  root.addCommand(newDeployCommand());
  root.addCommand(newRedeployCommand());
  root.addCommand(newWorkspaceCommand());
  root.addCommand(newProjectCommand());
  root.addCommand(newTemplateCommand());
  root.addCommand(newConfigCommand());
}

}  // namespace orvex::cmd
