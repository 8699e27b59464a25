// Checking the configured context before a command that needs it: the hint line naming the
// workspace and project in use, and whether the configured workspace can be reached and holds
// the configured project.
#pragma once

#include <string>
#include <vector>

#include "cli/command.h"
#include "cmd/context.h"
#include "config/config.h"
#include "sdk/client.h"
#include "sys/error.h"

namespace orvex::cmd {

// "  ▸ workspace=… project=… (where each came from)" on the error stream.
void printConfigHints(const Context& context);
// Whether the pre-run hook validates the context for `command` (not for a listing of every
// workspace).
bool shouldValidateContext(const cli::Command& command);
// The configured workspace, or "default".
std::string configuredWorkspaceLabel(const config::Resolved& resolved);
// Whether the configured workspace lists its projects and holds the configured project.
Status validateConfiguredContext(const Context& context, const sdk::Client& client);
Status validateProjectSelection(const std::string& workspaceLabel, const std::string& project,
                                const std::vector<sdk::Project>& projects, const Error* listError);
// "; available projects: a, b" (sorted), or empty.
std::string projectListHint(const std::vector<sdk::Project>& projects);

}  // namespace orvex::cmd
