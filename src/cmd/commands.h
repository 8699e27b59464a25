// Constructors of the top-level command families, one per file. Each builds its commands
// (as cmd::Command, declaring what the pre-run hook does for them) with their flags and
// handlers.
#pragma once

#include <memory>

#include "cli/command.h"

namespace orvex::cmd {

std::unique_ptr<cli::Command> newLoginCommand();
std::unique_ptr<cli::Command> newDeployCommand();
std::unique_ptr<cli::Command> newServiceCommand();
std::unique_ptr<cli::Command> newStatusCommand();
std::unique_ptr<cli::Command> newMetricsCommand();
std::unique_ptr<cli::Command> newRedeployCommand();
std::unique_ptr<cli::Command> newWorkspaceCommand();
std::unique_ptr<cli::Command> newExecCommand();
std::unique_ptr<cli::Command> newLogsCommand();
std::unique_ptr<cli::Command> newSecretCommand();
std::unique_ptr<cli::Command> newDeleteCommand();
std::unique_ptr<cli::Command> newProjectCommand();
std::unique_ptr<cli::Command> newTemplateCommand();
std::unique_ptr<cli::Command> newConfigCommand();
std::unique_ptr<cli::Command> newWhoamiCommand();
std::unique_ptr<cli::Command> newUpdateCommand();
std::unique_ptr<cli::Command> newRepoCommand();
std::unique_ptr<cli::Command> newDomainCommand();
std::unique_ptr<cli::Command> newDNSCommand();
std::unique_ptr<cli::Command> newChatCommand();

}  // namespace orvex::cmd
