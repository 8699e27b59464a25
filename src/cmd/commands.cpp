#include "cmd/commands.h"
#include "cmd/root.h"

namespace orvex::cmd {

void registerCommands(cli::Command& root) {
  root.addCommand(newConfigCommand());
}

}  // namespace orvex::cmd
