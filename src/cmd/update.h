// `orvex update`: asks the code host for the latest release, compares it with the running
// version and, when it is newer, upgrades through the package manager that installed the
// program, or says how to install it.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cmd/context.h"
#include "sys/error.h"
#include "sys/http.h"

namespace orvex::cmd {

// A release number: dotted whole numbers, then optionally "-" and pre-release identifiers
// separated by dots ("1.2.3", "0.2.0-rc.1"). Build metadata after "+" is read and ignored.
struct ReleaseVersion {
  std::vector<std::uint64_t> numbers;
  std::vector<std::string> prerelease;
};

// Reads a version without its leading "v". Fails with the reason for anything else, the empty
// text included.
Result<ReleaseVersion> parseReleaseVersion(std::string_view text);

// Negative, 0 or positive as `a` is older than, the same as or newer than `b`. Missing
// numbers count as 0 (1.2 is 1.2.0); a pre-release comes before its release; pre-release
// identifiers compare as numbers when both are digits, numbers before words, words by bytes,
// and a shorter list first when one is a prefix of the other.
int compareReleaseVersions(const ReleaseVersion& a, const ReleaseVersion& b);

// The code host's answer: only its tag is used.
struct ghRelease {
  std::string TagName;
};

// One anonymous GET of `url` with the User-Agent "orvex-cli/<version>", limited to `timeout`
// for the whole exchange. A status other than 200 is "GitHub API returned <status>"; the body
// must be a JSON object whose "tag_name", when present, is text.
Result<ghRelease> fetchLatestRelease(sys::Transport& transport, const std::string& url,
                                     const std::string& version, std::chrono::milliseconds timeout);

struct UpdateOptions {
  std::string version;        // the program's version as recorded at start ("dev", "0.1.52")
  std::string installMethod;  // "npm", "homebrew", "binary" or "unknown"
  // This program's path: after an upgrade, the command there must report the new version.
  // Nothing: unknown, and the upgrade is not checked.
  std::optional<std::string> executablePath;
  std::string releaseURL;
  std::chrono::milliseconds timeout{10000};
};

void runUpdate(Context& ctx, const UpdateOptions& opts);

}  // namespace orvex::cmd
