// The `login` command: stores an API key, given as a flag, pasted at a prompt, or obtained as
// an access token through the browser login, in the global or the project-local config file.
#pragma once

#include <memory>

#include "cli/command.h"

namespace orvex::cmd {

std::unique_ptr<cli::Command> newLoginCommand();

}  // namespace orvex::cmd
