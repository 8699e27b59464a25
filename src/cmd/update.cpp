#include "cmd/update.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>

#include <fmt/format.h>

#include "build_settings.h"
#include "cli/text.h"
#include "cmd/command.h"
#include "cmd/commands.h"
#include "cmd/fatal.h"
#include "cmd/install_method.h"
#include "cmd/root.h"
#include "sys/executable.h"
#include "sys/json.h"
#include "term/print.h"
#include "term/style.h"

namespace orvex::cmd {
namespace {

// Real tags are a dozen characters; anything much longer is not a version.
constexpr std::size_t kMaxVersionLength = 128;
// Up to 18 digits always fit in 64 bits.
constexpr std::size_t kMaxNumberDigits = 18;
// A release answer is a few kilobytes (the notes are capped well below this).
constexpr std::size_t kMaxReleaseAnswerBytes = std::size_t{1} << 20;

// Keeps empty parts, so that callers can reject them: "1..2" gives "1", "", "2", and an empty text
// gives one empty part. The parts are views into `text` and must not outlive it.
std::vector<std::string_view> splitDots(std::string_view text) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    std::size_t dot = text.find('.', start);
    parts.push_back(text.substr(start, dot == text.npos ? text.npos : dot - start));
    if (dot == text.npos) return parts;
    start = dot + 1;
  }
}

// False for an empty text, which lets the number loop in parseReleaseVersion refuse "1..2" without
// a test of its own.
bool allDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// True for an empty text, unlike allDigits, so callers test for emptiness first.
bool identifierChars(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
  });
}

// Digits only, compared as numbers of any length.
int compareDigits(std::string_view a, std::string_view b) {
  while (a.size() > 1 && a.front() == '0') a.remove_prefix(1);
  while (b.size() > 1 && b.front() == '0') b.remove_prefix(1);
  // Without leading zeros the longer number is the larger one, and equal lengths sort as text:
  // "007" against "12" becomes "7" against "12" and comes first.
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return a.compare(b) < 0 ? -1 : a.compare(b) > 0 ? 1 : 0;
}

// Removes one lowercase "v" only: "v0.1.52" becomes "0.1.52", while "dev" stays as it is.
std::string withoutV(const std::string& version) {
  return !version.empty() && version.front() == 'v' ? version.substr(1) : version;
}

// The part of `path` before `marker`, when it has one: the prefix an install lives in.
std::optional<std::string> prefixBefore(const std::string& path, std::string_view marker) {
  std::size_t at = path.find(marker);
  if (at == path.npos) return std::nullopt;
  return path.substr(0, at);
}

// What runs as orvex after the upgrade. npm replaces the program in place, at this one's
// path. Homebrew installs each version in a folder of its own (PREFIX/Cellar/orvex/VERSION)
// and links PREFIX/bin/orvex to the current one.
std::string upgradedProgram(const std::string& method, const std::string& executable) {
  if (method == "homebrew") {
    if (auto prefix = prefixBefore(executable, "/Cellar/")) return *prefix + "/bin/orvex";
  }
  return executable;
}

// How to reach the new version after npm put it under `globalPrefix` (empty: unknown) while
// this program runs from `executable`.
std::vector<std::string> npmMisplacedLines(const std::string& executable,
                                           const std::string& globalPrefix,
                                           const std::string& latest) {
  const std::string package = "@brimlab/cli@" + latest;
  if (globalPrefix.empty()) {
    return {"  npm put it under its global prefix (npm prefix -g), not where this orvex is."};
  }
  std::optional<std::string> ours = prefixBefore(executable, "/lib/node_modules/");
  if (!ours) {
    return {fmt::format("  npm's global prefix is {}: v{} is {}/bin/orvex.", globalPrefix, latest,
                        globalPrefix),
            fmt::format("  This orvex is not a global install: upgrade it where it was "
                        "installed (npm install {}), or run {}/bin/orvex.",
                        package, globalPrefix)};
  }
  if (*ours == globalPrefix) {
    return {
        fmt::format("  npm's global prefix is {}, this install's too: run npm install -g {} "
                    "and read what npm says.",
                    globalPrefix, package)};
  }
  return {fmt::format("  npm's global prefix is {}: v{} is {}/bin/orvex, while this orvex is "
                      "the one in {}/bin.",
                      globalPrefix, latest, globalPrefix, *ours),
          fmt::format("  Put {}/bin ahead of {}/bin in PATH, or upgrade this install: npm "
                      "install -g --prefix {} {}",
                      globalPrefix, *ours, *ours, package)};
}

// The version `orvex --version` reports ("orvex version 1.2.3"), or why there is none.
Result<std::string> reportedVersion(const Context& ctx, const std::string& program) {
  Result<std::string> output = ctx.processes->output({program, "--version"});
  if (!output) return fail(output.error());
  std::string_view line(*output);
  line = line.substr(0, line.find('\n'));
  std::size_t space = line.rfind(' ');
  if (space == line.npos) return std::string(line);
  return std::string(line.substr(space + 1));
}

// After a package manager said it upgraded: the command where this one runs must now be the
// new release. A package manager that installed it elsewhere (npm with another global prefix
// than this install's, a version manager) reports success all the same, and the user would
// keep running the old one.
void verifyUpgrade(Context& ctx, const std::string& method, const std::string& executable,
                   const std::string& latest) {
  const std::string program = upgradedProgram(method, executable);
  Result<std::string> reported = reportedVersion(ctx, program);
  if (reported && withoutV(*reported) == latest) return;
  const std::string manager = method == "npm" ? "npm" : "brew";
  std::string problem =
      reported ? "still reports " + ctx.errLine(*reported)
               : "cannot report its version (" + ctx.errLine(reported.error().message()) + ")";
  ctx.out().flush();
  printFailure(ctx.err(), ctx.palette(),
               fmt::format("Update failed: {} installed v{}, but {} {}", manager, latest,
                           ctx.errLine(program), problem),
               false, ctx.errIsTerminal, ctx.executablePath);
  std::vector<std::string> lines;
  if (method == "npm") {
    Result<std::string> prefix = ctx.processes->output({"npm", "prefix", "-g"});
    std::string globalPrefix = prefix ? *prefix : "";
    while (!globalPrefix.empty() && std::isspace(static_cast<unsigned char>(globalPrefix.back()))) {
      globalPrefix.pop_back();
    }
    lines = npmMisplacedLines(executable, globalPrefix, latest);
  } else {
    std::string bin = program.substr(0, program.rfind('/'));
    lines = {
        fmt::format("  Run: brew link --overwrite orvex, and check that {} comes first in "
                    "PATH.",
                    bin)};
  }
  for (const std::string& line : lines) ctx.err() << ctx.errText(line) << '\n';
  exitReported();
}

void printInstructions(const Context& ctx, const std::string& method, const std::string& latest) {
  ctx.out() << '\n';
  for (const std::string& line : updateInstructionLines(ctx.palette(), method, latest))
    ctx.out() << line << '\n';
  ctx.out() << '\n';
}

}  // namespace

// Takes the text apart from its end: build metadata, then the pre-release, then the numbers.
// "1.2.3-rc.1+b5" loses "b5" and gives numbers 1, 2, 3 and identifiers "rc", "1".
Result<ReleaseVersion> parseReleaseVersion(std::string_view text) {
  if (text.empty()) return fail("empty");
  if (text.size() > kMaxVersionLength) {
    return fail(fmt::format("longer than {} characters", kMaxVersionLength));
  }
  // Has to come before the search for "-", because metadata may contain one: in "1.0.0+a-b" the
  // dash would otherwise be taken for the start of a pre-release.
  if (std::size_t plus = text.find('+'); plus != text.npos) {
    std::string_view build = text.substr(plus + 1);
    for (std::string_view part : splitDots(build)) {
      if (part.empty() || !identifierChars(part)) return fail("invalid build metadata");
    }
    text = text.substr(0, plus);
  }
  std::string_view core = text;
  std::string_view pre;
  bool hasPre = false;
  // Only the first dash separates; later ones belong to an identifier, so "1.0-rc-1" has the
  // single identifier "rc-1".
  if (std::size_t dash = text.find('-'); dash != text.npos) {
    core = text.substr(0, dash);
    pre = text.substr(dash + 1);
    // Tells "1.0-" from "1.0": `pre` is empty in both, but the first must fail for its empty
    // suffix.
    hasPre = true;
  }

  ReleaseVersion version;
  for (std::string_view part : splitDots(core)) {
    if (!allDigits(part)) return fail("expected dotted numbers such as 1.2.3");
    // This limit is why the result of from_chars needs no check: the part is all digits and its
    // value fits. Leading zeros count towards the 18.
    if (part.size() > kMaxNumberDigits) return fail("number too large");
    std::uint64_t number = 0;
    std::from_chars(part.data(), part.data() + part.size(), number);
    version.numbers.push_back(number);
  }
  if (hasPre) {
    for (std::string_view part : splitDots(pre)) {
      if (part.empty() || !identifierChars(part)) return fail("invalid pre-release suffix");
      version.prerelease.emplace_back(part);
    }
  }
  return version;
}

// Numbers decide first, and the suffixes matter only when those are equal. So 1.2 is newer than
// 1.2.0-rc.1: the missing third number counts as 0, and then the side without a suffix wins.
int compareReleaseVersions(const ReleaseVersion& a, const ReleaseVersion& b) {
  std::size_t count = std::max(a.numbers.size(), b.numbers.size());
  for (std::size_t i = 0; i < count; ++i) {
    std::uint64_t x = i < a.numbers.size() ? a.numbers[i] : 0;
    std::uint64_t y = i < b.numbers.size() ? b.numbers[i] : 0;
    if (x != y) return x < y ? -1 : 1;
  }
  // A release comes after every pre-release of the same numbers.
  if (a.prerelease.empty() || b.prerelease.empty()) {
    if (a.prerelease.empty() == b.prerelease.empty()) return 0;
    return a.prerelease.empty() ? 1 : -1;
  }
  for (std::size_t i = 0; i < std::min(a.prerelease.size(), b.prerelease.size()); ++i) {
    const std::string& x = a.prerelease[i];
    const std::string& y = b.prerelease[i];
    bool xNumber = allDigits(x), yNumber = allDigits(y);
    int order = 0;
    // "rc.2" comes before "rc.10" because 2 and 10 compare as numbers; as text the order would be
    // reversed. compareDigits works on the digits themselves, since identifiers are not held to
    // the 18-digit limit.
    if (xNumber && yNumber) {
      order = compareDigits(x, y);
    } else if (xNumber != yNumber) {
      order = xNumber ? -1 : 1;
    } else {
      order = x.compare(y) < 0 ? -1 : x.compare(y) > 0 ? 1 : 0;
    }
    if (order != 0) return order;
  }
  // All shared identifiers were equal, so length decides: "rc" comes before "rc.1".
  if (a.prerelease.size() == b.prerelease.size()) return 0;
  return a.prerelease.size() < b.prerelease.size() ? -1 : 1;
}

// Each failure comes back as an error for the caller to report; nothing here ends the run or
// prints.
Result<ghRelease> fetchLatestRelease(sys::Transport& transport, const std::string& url,
                                     const std::string& version,
                                     std::chrono::milliseconds timeout) {
  sys::HTTPRequest request;
  request.method = "GET";
  request.url = url;
  request.setHeader("User-Agent", "orvex-cli/" + version);
  request.timeout = timeout;
  request.maxBodyBytes = kMaxReleaseAnswerBytes;
  Result<sys::HTTPResponse> response = transport.RoundTrip(std::move(request));
  if (!response) return fail(response.error());
  if (response->status != 200) return fail(fmt::format("GitHub API returned {}", response->status));
  Result<sys::Json> body = sys::decodeJSON(response->body);
  if (!body) return fail(body.error().wrap("the release answer is not JSON"));
  if (!body->is_object()) return fail("the release answer is not a JSON object");
  ghRelease release;
  auto tag = body->find("tag_name");
  // An absent or null tag is no error here: TagName stays empty, and runUpdate ends the run over
  // it.
  if (tag != body->end() && !tag->is_null()) {
    if (!tag->is_string()) return fail("the release answer's \"tag_name\" is not text");
    release.TagName = tag->get<std::string>();
  }
  return release;
}

void runUpdate(Context& ctx, const UpdateOptions& opts) {
  const std::string current = withoutV(opts.version);
  if (!ctx.jsonOutput) ctx.out() << ctx.palette().dim("  Checking for updates...") << '\n';
  ghRelease release =
      orFatal(fetchLatestRelease(*ctx.httpTransport(), opts.releaseURL, opts.version, opts.timeout),
              "Failed to check for updates");

  // The tag names what would be installed: without a version in it there is nothing to
  // compare or to install.
  const std::string latest = withoutV(release.TagName);
  if (latest.empty()) fatal("Failed to check for updates: the latest release has no version tag");
  Result<ReleaseVersion> latestVersion = parseReleaseVersion(latest);
  if (!latestVersion) {
    fatal(fmt::format(
        "Failed to check for updates: the latest release's tag {} is not a version "
        "({})",
        release.TagName.size() > 64 ? "(" + std::to_string(release.TagName.size()) + " characters)"
                                    : cli::text::quote(release.TagName),
        latestVersion.error().message()));
  }

  // A build that carries no comparable version (a development build) never upgrades itself.
  Result<ReleaseVersion> currentVersion = parseReleaseVersion(current);
  const bool devBuild = opts.version == "dev" || !currentVersion;
  const int order = devBuild ? -1 : compareReleaseVersions(*currentVersion, *latestVersion);

  if (ctx.jsonOutput) {
    sys::Json result = sys::Json::object();
    result["current"] = current;
    result["install_method"] = opts.installMethod;
    result["latest"] = latest;
    // Equal versions only: a build ahead of the release is not "up to date" with it, though
    // nothing is run for it either.
    result["up_to_date"] = !devBuild && order == 0;
    printJSON(ctx, result);
    return;
  }
  if (devBuild) {
    ctx.out() << ctx.palette().warn("  ⚠ ") << "Running a dev build. Latest release is "
              << ctx.palette().bold("v" + latest) << '\n';
    printInstructions(ctx, opts.installMethod, latest);
    return;
  }
  if (order == 0) {
    term::success(ctx.out(), ctx.palette(), fmt::format("Already up to date ({})", opts.version));
    return;
  }
  if (order > 0) {
    // Newer than the newest release: installing that would be a downgrade.
    term::success(
        ctx.out(), ctx.palette(),
        fmt::format("Ahead of the latest release ({}; latest is v{})", opts.version, latest));
    return;
  }

  ctx.out() << fmt::format("  Update available: {} → {}\n", ctx.palette().dim("v" + current),
                           ctx.palette().bold("v" + latest));
  UpgradeCommand upgrade = updateCommand(opts.installMethod, latest);
  if (upgrade.program.empty()) {
    printInstructions(ctx, opts.installMethod, latest);
    return;
  }
  ctx.out() << fmt::format("  Running: {} {}\n", upgrade.program, fmt::join(upgrade.args, " "));
  // What the package manager prints goes straight to the terminal, after our lines.
  ctx.out().flush();
  ctx.err().flush();
  std::vector<std::string> argv{upgrade.program};
  argv.insert(argv.end(), upgrade.args.begin(), upgrade.args.end());
  orFatal(ctx.processes->run(argv), "Update failed");
  if (opts.executablePath) verifyUpgrade(ctx, opts.installMethod, *opts.executablePath, latest);
  term::success(ctx.out(), ctx.palette(), fmt::format("Updated to v{}", latest));
}

std::unique_ptr<cli::Command> newUpdateCommand() {
  auto command = std::make_unique<Command>(ContextUse::Quiet);
  command->use = "update";
  command->shortDescription = "Check for updates and show how to upgrade";
  command->run = handler([](Context& ctx, const cli::Command&, const Args&) {
    std::string url = ctx.environment->variable("ORVEX_RELEASE_URL");
    // The file itself, without links or "..": macOS reports the path the program was started
    // by (the npm launcher's PREFIX/bin/../lib/...).
    std::optional<std::string> executable = ctx.executablePath;
    if (executable) executable = sys::resolveSymlinks(*executable).value_or(*executable);
    runUpdate(ctx, {.version = ctx.version.release,
                    .installMethod = detectInstallMethod(ctx.executablePath),
                    .executablePath = executable,
                    .releaseURL = url.empty() ? settings::kReleaseURL : url});
  });
  return command;
}

}  // namespace orvex::cmd
