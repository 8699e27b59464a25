// Deploying services: `deploy` creates a service or updates the one of that name, `redeploy`
// updates an existing one; both turn their flags into one request and can wait until the
// deployment is up or has failed (cmd/deploy_wait.h).
#pragma once

#include "cli/command.h"

namespace orvex::cmd {

// The settings flags shared by deploy and redeploy (memory, CPU, env vars, build and start
// commands, directories, buildpack, destroy timeout), each unless the command has it already.
void addServiceFlags(cli::Command& command);

}  // namespace orvex::cmd
