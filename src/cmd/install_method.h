// How this program was installed, and how each kind of install is upgraded: shared by the
// update command and the upgrade hint of a failure.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "term/style.h"

namespace orvex::cmd {

// "npm", "homebrew" or "binary" for the program at `executablePath` (also looked at with its
// links resolved); "unknown" when the path is not known.
std::string detectInstallMethod(const std::optional<std::string>& executablePath);
std::string detectInstallMethodFromPaths(const std::vector<std::string>& paths);

struct UpgradeCommand {
  std::string program;  // empty: no in-place upgrade for this install method
  std::vector<std::string> args;
};
UpgradeCommand updateCommand(const std::string& method, const std::string& version);
std::vector<std::string> updateInstructionLines(const term::Palette& palette,
                                                const std::string& method,
                                                const std::string& version);

}  // namespace orvex::cmd
