// The orvex command frame: the root command, its persistent flags, the pre-run hook that
// resolves configuration and validates the context (cmd/context_check.h), and what every
// handler shares.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cmd/context.h"
#include "config/config.h"
#include "sys/error.h"
#include "sys/json_fwd.h"

namespace orvex::sdk {
class Client;  // sdk/client.h
}

namespace orvex::cmd {

// Builds the tree and runs one command line for the process, built as `version`; returns the
// exit status.
int Execute(int argc, char** argv, const BuildVersion& version);

// The colour levels and terminal kind of a run, from its environment and which of its
// streams are terminals: styles follow standard output; the usage-error block follows
// standard error, where it goes.
void readTerminalFacts(Context& context);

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
void printSubcommands(std::ostream& out, const term::Palette& palette, const cli::Command& command);

}  // namespace orvex::cmd
