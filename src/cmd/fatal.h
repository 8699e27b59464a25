// The one way a command fails: print the message (for people or, in JSON mode, as a JSON
// object) with upgrade hints when the platform rejected this client's schema, and exit 1.
#pragma once

#include <string>
#include <vector>

namespace orvex::cmd {

[[noreturn]] void fatal(const std::string& message);

std::vector<std::string> upgradeHintLines(const std::string& message);
bool looksLikeSchemaMismatch(const std::string& message);

// "npm", "homebrew", "binary" or "unknown".
std::string detectInstallMethod();
std::string detectInstallMethodFromPaths(const std::vector<std::string>& paths);

struct UpgradeCommand {
  std::string program;  // empty: no in-place upgrade for this install method
  std::vector<std::string> args;
};
UpgradeCommand updateCommand(const std::string& method, const std::string& version);
std::vector<std::string> updateInstructionLines(const std::string& method,
                                                const std::string& version);

}  // namespace orvex::cmd
