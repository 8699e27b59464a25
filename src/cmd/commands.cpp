#include "cmd/commands.h"

#include "cmd/root.h"

namespace orvex::cmd {

void registerCommands(cli::Command& root) {
  root.addCommand(newLoginCommand());
  root.addCommand(newWhoamiCommand());
  root.addCommand(newDeployCommand());
  root.addCommand(newRepoCommand());
  root.addCommand(newRedeployCommand());
  root.addCommand(newDomainCommand());
  root.addCommand(newDNSCommand());
  root.addCommand(newProjectCommand());
  root.addCommand(newConfigCommand());
  root.addCommand(newUpdateCommand());
  root.addCommand(newChatCommand());
}

}  // namespace orvex::cmd
