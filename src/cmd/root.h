// The orvex command frame: the root command, its persistent flags, the pre-run hook that
// resolves configuration and validates the context, and what every handler shares.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cmd/context.h"
#include "config/config.h"
#include "sdk/client.h"
#include "sys/error.h"
#include "sys/json_fwd.h"

namespace orvex::cmd {

// Release number ("dev" in development builds), set by main.
extern std::string version;
// What `--version` shows for a development build (what the build recorded), set by main.
extern std::string devVersion;

// Builds the tree and runs one command line for the process; returns the exit status.
int Execute(int argc, char** argv);

// Runs one command line (without the program name) with `context`: builds the tree, runs it,
// and prints a failure that ends a handler. Returns the exit status.
int run(Context& context, const std::vector<std::string>& args);

// The root command with its persistent flags and pre-run hook (no subcommands attached).
std::unique_ptr<cli::Command> newRootCommand();

// Attaches the top-level commands to the root, in the order of the command table.
void registerCommands(cli::Command& root);

// Argument rules: on a wrong count they show the command's help and fail.
cli::ArgsRule exactArgs(int n);
cli::ArgsRule maxArgs(int n);
cli::ArgsRule rangeArgs(int min, int max);

// The subcommand list and examples of a group command, printed after a list's table.
void printSubcommands(std::ostream& out, const cli::Command& command);

// Context hint line, validation and their pieces.
void printConfigHints(const Context& context);
bool shouldValidateContext(const cli::Command& command);
std::string configuredWorkspaceLabel(const config::Resolved& resolved);
Status validateConfiguredContext(const Context& context, const sdk::Client& client);
Status validateProjectSelection(const std::string& workspaceLabel, const std::string& project,
                                const std::vector<sdk::Project>& projects, const Error* listError);
std::string projectListHint(const std::vector<sdk::Project>& projects);

struct configuredContextValidationResult {
  std::string Workspace;
  std::string Project;
  bool Valid = false;
  std::string Error;
};
void to_json(sys::Json& json, const configuredContextValidationResult& result);
configuredContextValidationResult configuredContextValidation(const Context& context,
                                                              const sdk::Client& client);

// How a source tag of Resolved::Sources is shown to people.
std::string sourceLabel(const std::string& source);

}  // namespace orvex::cmd
