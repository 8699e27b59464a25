#include "cmd/fatal.h"

#include <algorithm>
#include <array>

#include <nlohmann/json.hpp>

#include "build_settings.h"
#include "sys/executable.h"
#include "sys/json.h"
#include "term/style.h"
#include "term/text.h"
#include "term/visible.h"

namespace orvex::cmd {
namespace {

constexpr std::array<std::string_view, 7> kSchemaMismatchMarkers = {
    "graphql_validation_failed", "cannot query field", "unknown argument",  "unknown type",
    "unknown input field",       "did you mean",       "returned error 422"};

// How much of a failure's text is shown to people: platform answers echoed in full (a proxy's
// error page) can run to megabytes.
constexpr std::size_t kShownFailureBytes = 16 * 1024;

// `message` cut after kShownFailureBytes on a character boundary, saying how much was left out.
std::string shownFailureText(const std::string& message) {
  if (message.size() <= kShownFailureBytes) return message;
  std::size_t cut = kShownFailureBytes;
  while (cut > 0 && (static_cast<unsigned char>(message[cut]) & 0xC0) == 0x80) --cut;
  return message.substr(0, cut) + "… (" + std::to_string(message.size() - cut) + " more bytes)";
}

constexpr const char* kNpmPackage = "@brimlab/cli";
constexpr const char* kBrewFormula = "brimlab/tap/orvex";
constexpr const char* kReleasePagePath = "/brimlab/cli/releases/tag/";

}  // namespace

void fatal(const std::string& message) {
  throw Failure(message);
}

void exitReported() {
  throw Failure("", true);
}

void printFailure(std::ostream& err, const std::string& message, bool jsonMode, bool errIsTerminal,
                  const std::string* hintSource) {
  std::vector<std::string> hints = upgradeHintLines(hintSource ? *hintSource : message);
  if (jsonMode) {
    nlohmann::json object;  // sorted keys: "error" before "update_hint"
    object["error"] = message;
    if (!hints.empty()) object["update_hint"] = hints;
    err << sys::encodeJSON(object) << '\n';
  } else {
    err << term::errorStyle("  ✕ ") << term::forStream(shownFailureText(message), errIsTerminal)
        << '\n';
    for (const std::string& line : hints) err << line << '\n';
    for (const std::string& line : rejectedKeyHintLines(hintSource ? *hintSource : message)) {
      err << line << '\n';
    }
  }
  err.flush();
}

bool looksLikeSchemaMismatch(const std::string& message) {
  std::string text = term::lowerASCII(message);
  return std::any_of(kSchemaMismatchMarkers.begin(), kSchemaMismatchMarkers.end(),
                     [&](std::string_view marker) { return text.find(marker) != text.npos; });
}

std::vector<std::string> upgradeHintLines(const std::string& message) {
  if (!looksLikeSchemaMismatch(message)) return {};
  std::vector<std::string> lines = {
      "", "  " + term::warnStyle("Hint:") + " your CLI may be older than the API schema."};
  for (std::string& line : updateInstructionLines(detectInstallMethod(), "latest")) {
    lines.push_back(std::move(line));
  }
  return lines;
}

std::vector<std::string> rejectedKeyHintLines(const std::string& message) {
  // A refused key is answered with status 401, or with the UNAUTHENTICATED code in the body.
  if (message.find("returned error 401:") == std::string::npos &&
      message.find("\"UNAUTHENTICATED\"") == std::string::npos) {
    return {};
  }
  return {"",
          "  " + term::warnStyle("Hint:") +
              " the platform rejected the API key (expired, revoked or mistyped).",
          "  Log in again: " + term::boldStyle("orvex login")};
}

std::string detectInstallMethod() {
  std::optional<std::string> path = sys::executablePath();
  if (!path) return "unknown";
  std::string resolved = sys::resolveSymlinks(*path).value_or(*path);
  return detectInstallMethodFromPaths({*path, resolved});
}

std::string detectInstallMethodFromPaths(const std::vector<std::string>& paths) {
  auto any = [&](std::initializer_list<std::string_view> needles) {
    return std::any_of(paths.begin(), paths.end(), [&](const std::string& p) {
      return std::any_of(needles.begin(), needles.end(),
                         [&](std::string_view n) { return p.find(n) != p.npos; });
    });
  };
  if (any({"/node_modules/", "\\node_modules\\"})) return "npm";
  if (any({"/Cellar/"})) return "homebrew";
  return "binary";
}

UpgradeCommand updateCommand(const std::string& method, const std::string& version) {
  if (method == "npm") return {"npm", {"install", "-g", std::string(kNpmPackage) + "@" + version}};
  if (method == "homebrew") return {"brew", {"upgrade", kBrewFormula}};
  return {};
}

std::vector<std::string> updateInstructionLines(const std::string& method,
                                                const std::string& version) {
  if (method == "npm") {
    return {"  Run: " +
            term::boldStyle("npm install -g " + std::string(kNpmPackage) + "@" + version)};
  }
  if (method == "homebrew") {
    return {"  Run: " + term::boldStyle(std::string("brew upgrade ") + kBrewFormula)};
  }
  // "latest" names no tag of its own; the releases page's latest view stands in for it.
  std::string page = version == "latest"
                         ? std::string(settings::kGitHubURL) + "/brimlab/cli/releases/latest"
                         : std::string(settings::kGitHubURL) + kReleasePagePath + "v" + version;
  return {"  Install the latest version:",
          "    " + term::accentStyle(std::string("brew install ") + kBrewFormula),
          "    " + term::dimStyle("or"),
          "    " + term::accentStyle(std::string("npx ") + kNpmPackage + "@latest"),
          "    " + term::dimStyle("or download from"),
          "    " + term::accentStyle(page)};
}

}  // namespace orvex::cmd
