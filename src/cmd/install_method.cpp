#include "cmd/install_method.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>

#include "build_settings.h"
#include "sys/executable.h"
#include "term/style.h"

namespace orvex::cmd {
namespace {

constexpr const char* kNpmPackage = "@brimlab/cli";
constexpr const char* kBrewFormula = "brimlab/tap/orvex";
constexpr const char* kReleasePagePath = "/brimlab/cli/releases/tag/";

}  // namespace

std::string detectInstallMethod(const std::optional<std::string>& executablePath) {
  if (!executablePath) return "unknown";
  // Both spellings are searched because a launcher may be a link whose own path holds no marker,
  // such as a bin/orvex that points into a Cellar directory. If the links cannot be resolved, the
  // given path simply stands in twice.
  std::string resolved = sys::resolveSymlinks(*executablePath).value_or(*executablePath);
  return detectInstallMethodFromPaths({*executablePath, resolved});
}

std::string detectInstallMethodFromPaths(const std::vector<std::string>& paths) {
  auto any = [&](std::initializer_list<std::string_view> needles) {
    return std::any_of(paths.begin(), paths.end(), [&](const std::string& p) {
      return std::any_of(needles.begin(), needles.end(),
                         [&](std::string_view n) { return p.find(n) != p.npos; });
    });
  };
  // Checked before Homebrew, so a path with both markers, such as
  // /usr/local/Cellar/node/lib/node_modules/…, counts as npm.
  if (any({"/node_modules/", "\\node_modules\\"})) return "npm";
  if (any({"/Cellar/"})) return "homebrew";
  return "binary";
}

UpgradeCommand updateCommand(const std::string& method, const std::string& version) {
  if (method == "npm") return {"npm", {"install", "-g", std::string(kNpmPackage) + "@" + version}};
  // `version` plays no part here: brew moves to whatever the formula currently offers.
  if (method == "homebrew") return {"brew", {"upgrade", kBrewFormula}};
  return {};
}

std::vector<std::string> updateInstructionLines(const term::Palette& palette,
                                                const std::string& method,
                                                const std::string& version) {
  if (method == "npm") {
    return {"  Run: " + palette.bold("npm install -g " + std::string(kNpmPackage) + "@" + version)};
  }
  if (method == "homebrew") {
    return {"  Run: " + palette.bold(std::string("brew upgrade ") + kBrewFormula)};
  }
  // "latest" names no tag of its own; the releases page's latest view stands in for it.
  std::string page = version == "latest"
                         ? std::string(settings::kGitHubURL) + "/brimlab/cli/releases/latest"
                         : std::string(settings::kGitHubURL) + kReleasePagePath + "v" + version;
  return {"  Install the latest version:",
          "    " + palette.accent(std::string("brew install ") + kBrewFormula),
          "    " + palette.dim("or"),
          "    " + palette.accent(std::string("npx ") + kNpmPackage + "@latest"),
          "    " + palette.dim("or download from"),
          "    " + palette.accent(page)};
}

}  // namespace orvex::cmd
