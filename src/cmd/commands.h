// Constructors of the top-level command families, one per file.
#pragma once

#include <memory>

#include "cli/command.h"

namespace orvex::cmd {

std::unique_ptr<cli::Command> newConfigCommand();
std::unique_ptr<cli::Command> newProjectCommand();

}  // namespace orvex::cmd
