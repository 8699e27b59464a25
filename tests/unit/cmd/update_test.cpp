// `orvex update`: version order, the release answer, and the run with a process runner that
// records how the package managers were started.
#include <sstream>

#include <gtest/gtest.h>

#include "cmd/fatal.h"
#include "cmd/root.h"
#include "cmd/update.h"
#include "support/emulator.h"
#include "support/fake_environment.h"
#include "support/fake_processes.h"
#include "sys/json.h"
#include "term/style.h"

namespace orvex::testsupport {
namespace {

using cmd::UpdateOptions;

// Versions in ascending order; each entry equal to its neighbours in the same group.
TEST(ReleaseVersionTest, Order) {
  // Neighbouring groups differ by one rule each. A suffix that adds an identifier ranks higher
  // (alpha, then alpha.1), a numeric identifier ranks below a textual one (alpha.1, then
  // alpha.beta), numeric identifiers compare as numbers (beta.2, then beta.11), and a release
  // outranks its own release candidate. Within a group, absent trailing parts count as zero and
  // build metadata has no weight. The last entry does not fit in 32 bits.
  const std::vector<std::vector<std::string>> ascending = {
      {"0.1.9"},           {"0.1.52-alpha"},
      {"0.1.52-alpha.1"},  {"0.1.52-alpha.beta"},
      {"0.1.52-beta.2"},   {"0.1.52-beta.11"},
      {"0.1.52-rc.1"},     {"0.1.52", "0.1.52.0", "0.1.52+build.7"},
      {"0.1.53"},          {"0.2", "0.2.0"},
      {"1.0.0"},           {"10.0.0"},
      {"18446744073.0.0"},
  };
  // Each parsed version carries the index of its group, so the expected result of a comparison
  // comes from two indexes and needs no second table.
  std::vector<std::pair<size_t, cmd::ReleaseVersion>> all;
  for (size_t group = 0; group < ascending.size(); ++group) {
    for (const std::string& text : ascending[group]) {
      auto version = cmd::parseReleaseVersion(text);
      // The assertion ends the test before the result is dereferenced, since a failed parse holds
      // no version.
      ASSERT_TRUE(version) << text << ": " << version.error().message();
      all.emplace_back(group, *version);
    }
  }
  // All ordered pairs are compared, 16 × 16 = 256. That covers both directions of a pair and each
  // version against itself, so a comparison that is right one way round but not the other fails
  // here.
  for (const auto& [g1, a] : all) {
    for (const auto& [g2, b] : all) {
      // The result has to be exactly -1, 0 or 1, not just have the right sign. "0.1.52-beta.2" is
      // in group 4 and "0.1.52-beta.11" in group 5, so the first against the second gives -1;
      // "0.2" and "0.2.0" share group 9 and give 0.
      int expected = g1 < g2 ? -1 : g1 > g2 ? 1 : 0;
      EXPECT_EQ(cmd::compareReleaseVersions(a, b), expected) << g1 << " vs " << g2;
    }
  }
}

TEST(ReleaseVersionTest, NotVersions) {
  // The reason tells which part was rejected: the dotted numbers, the pre-release suffix or the
  // build metadata. The 19-digit number would still fit in a signed 64-bit integer, so the
  // parser's limit is tighter than that type. The last entry is too large as a number as well, yet
  // it must report its length, which fixes the length check as the earlier one.
  const std::pair<std::string, std::string> cases[] = {
      {"", "empty"},
      {"latest", "expected dotted numbers such as 1.2.3"},
      {"v1.2.3", "expected dotted numbers such as 1.2.3"},  // the caller drops the "v"
      {"1..2", "expected dotted numbers such as 1.2.3"},
      {"1.2.", "expected dotted numbers such as 1.2.3"},
      {" 1.2", "expected dotted numbers such as 1.2.3"},
      {"1.2\n", "expected dotted numbers such as 1.2.3"},
      {"1.-2", "expected dotted numbers such as 1.2.3"},
      {"1.2-", "invalid pre-release suffix"},
      {"1.2-rc..1", "invalid pre-release suffix"},
      {"1.2-rc_1", "invalid pre-release suffix"},
      {"1.2+", "invalid build metadata"},
      {"1234567890123456789.0", "number too large"},
      {std::string(129, '1'), "longer than 128 characters"},
  };
  for (const auto& [text, reason] : cases) {
    auto version = cmd::parseReleaseVersion(text);
    ASSERT_FALSE(version) << text;
    EXPECT_EQ(version.error().message(), reason) << text;
  }
}

// The code host as the update command sees it: every request gets the same answer.
class ReleaseHost : public sys::Transport {
 public:
  // Tests replace this before a run. Being a Result, it can also hold a transport failure instead
  // of a response, which is how a timeout is played. RoundTrip returns a copy, so one setting
  // serves any number of requests.
  Result<sys::HTTPResponse> answer = sys::HTTPResponse{200, R"({"tag_name": "v0.2.0"})"};
  std::vector<sys::HTTPRequest> requests;
  Result<sys::HTTPResponse> RoundTrip(sys::HTTPRequest request) override {
    // Requests are kept in the order they arrive and stay for the whole test, so a test that runs
    // the command twice finds the newest at the back.
    requests.push_back(std::move(request));
    return answer;
  }
};

// What one run left behind. The status is 1 when the command ended in a cmd::Failure and 0 when it
// returned normally; the two streams are kept apart because the tests check which one a text went
// to.
struct Outcome {
  int status = 0;
  std::string out;
  std::string err;
};

// Where a global npm install and a Homebrew install keep the program.
const std::string kNpmProgram =
    "/home/u/.npm-global/lib/node_modules/@brimlab/cli/node_modules/@brimlab/cli-linux-x64/bin/"
    "orvex";
// The folder under Cellar carries the version number, so this path belongs to 0.1.52 alone. The
// link below has no version in it, which is why the check after an upgrade goes through the link.
const std::string kBrewProgram = "/home/linuxbrew/.linuxbrew/Cellar/orvex/0.1.52/bin/orvex";
const std::string kBrewLink = "/home/linuxbrew/.linuxbrew/bin/orvex";

class UpdateTest : public ::testing::Test {
 protected:
  // Fake outputs are keyed by the program that is started. By default both installs report the new
  // version after an upgrade, so a test about an upgrade that went astray has to clear or replace
  // these entries first.
  void SetUp() override {
    // The package managers upgrade where this program runs.
    processes.outputs[kNpmProgram] = "orvex version 0.2.0\n";
    processes.outputs[kBrewLink] = "orvex version 0.2.0\n";
  }

  // The arguments `name` was last started with, one per line, or "(not run)".
  // What the run's styles render with.
  term::ColorLevel colorLevel = term::ColorLevel::None;

  // Searches from the newest start backwards, so earlier runs of the same program are hidden. One
  // argument per line keeps the boundaries visible: a single argument "install -g" would give one
  // line, where two arguments give two. A program started without arguments yields an empty
  // string, which differs from "(not run)".
  std::string argsOf(const std::string& name) const {
    for (auto argv = processes.started.rbegin(); argv != processes.started.rend(); ++argv) {
      if (argv->empty() || argv->front() != name) continue;
      std::string lines;
      for (size_t i = 1; i < argv->size(); ++i) lines += (*argv)[i] + "\n";
      return lines;
    }
    return "(not run)";
  }

  // Runs the command's function directly, without the command line, and turns its outcome into
  // plain values. When no executable is given, npm and homebrew get their usual paths, because the
  // check after an upgrade needs a place to look; other methods run with no path.
  Outcome update(const std::string& version, const std::string& method, bool json = false,
                 std::optional<std::string> executable = std::nullopt) {
    if (!executable && method == "npm") executable = kNpmProgram;
    if (!executable && method == "homebrew") executable = kBrewProgram;
    std::istringstream in;
    std::ostringstream out, err;
    cmd::Context ctx(in, out, err);
    ctx.transport = host;
    ctx.processes = &processes;
    ctx.jsonOutput = json;
    ctx.colorLevel = colorLevel;
    // The address and the timeout are made-up values that the first test expects to find unchanged
    // in the request.
    UpdateOptions opts{.version = version,
                       .installMethod = method,
                       .executablePath = executable,
                       .releaseURL = "https://releases.example.test/latest",
                       .timeout = std::chrono::milliseconds(1234)};
    int status = 0;
    // Only cmd::Failure counts as an ordinary failed run. Any other exception leaves this helper
    // and fails the test.
    try {
      cmd::runUpdate(ctx, opts);
    } catch (const cmd::Failure& failure) {
      // A failure marked as reported has had its message printed already, so printing it here
      // would put it in err twice.
      if (!failure.reported())
        cmd::printFailure(err, ctx.palette(), failure.message(), json, false, std::nullopt);
      status = 1;
    }
    return {status, out.str(), err.str()};
  }

  // GoogleTest builds a new fixture for each test, so recorded requests and starts never carry
  // over from one test to another. They do add up over several update() calls inside one test.
  std::shared_ptr<ReleaseHost> host = std::make_shared<ReleaseHost>();
  FakeProcesses processes;
};

TEST_F(UpdateTest, UpgradesThroughThePackageManagerWithAnArgumentVectorAndNoInput) {
  Outcome r = update("0.1.52", "npm");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "  Checking for updates...\n"
            "  Update available: v0.1.52 → v0.2.0\n"
            "  Running: npm install -g @brimlab/cli@0.2.0\n"
            "  ✓ Updated to v0.2.0\n");
  // Three separate arguments, with the exact version in the package name and without the tag's
  // leading "v".
  EXPECT_EQ(argsOf("npm"), "install\n-g\n@brimlab/cli@0.2.0\n");
  EXPECT_EQ(argsOf(kNpmProgram), "--version\n");  // the upgrade is checked where it runs

  // One anonymous GET with our User-Agent and the limits.
  ASSERT_EQ(host->requests.size(), 1u);
  // This refers to an element of the vector, and the next update() appends to that vector and may
  // move its storage. The checks that use it therefore stay ahead of the second run.
  const sys::HTTPRequest& sent = host->requests[0];
  EXPECT_EQ(sent.method, "GET");
  EXPECT_EQ(sent.url, "https://releases.example.test/latest");
  EXPECT_EQ(sent.body, "");
  // With exactly one header allowed, any credential or extra field sent along would fail here.
  ASSERT_EQ(sent.headers.size(), 1u);
  EXPECT_EQ(*sent.header("User-Agent"), "orvex-cli/0.1.52");
  EXPECT_EQ(sent.timeout, std::chrono::milliseconds(1234));
  // The answer may be at most 1,048,576 bytes.
  EXPECT_EQ(sent.maxBodyBytes, size_t{1} << 20);

  // A pre-release ranks below its release, so v0.2.0-rc.1 is offered v0.2.0. The current version
  // already has its "v" here, and the output must not double it.
  r = update("v0.2.0-rc.1", "homebrew");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("  Update available: v0.2.0-rc.1 → v0.2.0\n"
                       "  Running: brew upgrade brimlab/tap/orvex\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(argsOf("brew"), "upgrade\nbrimlab/tap/orvex\n");
  // Homebrew's link, not the old version's own folder.
  EXPECT_EQ(argsOf(kBrewLink), "--version\n");
  // "orvex-cli/" is 10 characters long, so the rest is the version just as it was passed in, with
  // its "v".
  EXPECT_EQ(host->requests.back().header("User-Agent")->substr(10), "v0.2.0-rc.1");
}

TEST_F(UpdateTest, APackageManagerThatFailsOrIsMissing) {
  // The failure text is keyed by program name and must appear word for word after "Update failed:
  // ".
  processes.failures["npm"] = "npm exited with status 1";
  processes.failures["brew"] = "\"brew\" was not found in PATH";
  Outcome r = update("0.1.52", "npm");
  EXPECT_EQ(r.status, 1);
  // The command line is announced before the program starts, so it stays in the output even when
  // the start fails.
  EXPECT_NE(r.out.find("  Running: npm install -g @brimlab/cli@0.2.0\n"), std::string::npos);
  // The search for "Updated" does not match the earlier "Update available" line, so it catches the
  // success line alone.
  EXPECT_EQ(r.out.find("Updated"), std::string::npos) << r.out;
  EXPECT_EQ(r.err, "  ✕ Update failed: npm exited with status 1\n");

  r = update("0.1.52", "homebrew");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "  ✕ Update failed: \"brew\" was not found in PATH\n");
}

// The package manager succeeds, but the command where this program runs is not the new one:
// the update fails and says where the new version went and how to reach it.
TEST_F(UpdateTest, AnUpgradeThatDidNotReachThisInstallFails) {
  // The two paths differ in what precedes node_modules. A global install has lib/node_modules
  // under its prefix, so `same` belongs to the prefix /usr/local, while the project path has no
  // lib folder there and is treated as a local install.
  const std::string project = "/work/app/node_modules/@brimlab/cli-linux-x64/bin/orvex";
  const std::string same = "/usr/local/lib/node_modules/@brimlab/cli/bin/orvex";
  struct Case {
    std::string name, method, executable, globalPrefix, err;
  };
  // The advice depends on how npm's prefix relates to the running program: a different prefix
  // gives the PATH order or --prefix, a project install gives a local npm install, the same prefix
  // points to npm's own output, and an empty answer gives general wording. Homebrew has its own
  // text about the link.
  const Case cases[] = {
      {"another global prefix", "npm", kNpmProgram, "/usr/local\n",
       "  ✕ Update failed: npm installed v0.2.0, but " + kNpmProgram +
           " still reports 0.1.52\n"
           "  npm's global prefix is /usr/local: v0.2.0 is /usr/local/bin/orvex, while this "
           "orvex is the one in /home/u/.npm-global/bin.\n"
           "  Put /usr/local/bin ahead of /home/u/.npm-global/bin in PATH, or upgrade this "
           "install: npm install -g --prefix /home/u/.npm-global @brimlab/cli@0.2.0\n"},
      {"a project's install", "npm", project, "/usr/local\n",
       "  ✕ Update failed: npm installed v0.2.0, but " + project +
           " still reports 0.1.52\n"
           "  npm's global prefix is /usr/local: v0.2.0 is /usr/local/bin/orvex.\n"
           "  This orvex is not a global install: upgrade it where it was installed (npm "
           "install @brimlab/cli@0.2.0), or run /usr/local/bin/orvex.\n"},
      {"the same prefix", "npm", same, "/usr/local\n",
       "  ✕ Update failed: npm installed v0.2.0, but " + same +
           " still reports 0.1.52\n"
           "  npm's global prefix is /usr/local, this install's too: run npm install -g "
           "@brimlab/cli@0.2.0 and read what npm says.\n"},
      {"no prefix from npm", "npm", kNpmProgram, "",
       "  ✕ Update failed: npm installed v0.2.0, but " + kNpmProgram +
           " still reports 0.1.52\n"
           "  npm put it under its global prefix (npm prefix -g), not where this orvex is.\n"},
      {"brew", "homebrew", kBrewProgram, "",
       "  ✕ Update failed: brew installed v0.2.0, but " + kBrewLink +
           " still reports 0.1.52\n"
           "  Run: brew link --overwrite orvex, and check that /home/linuxbrew/.linuxbrew/bin "
           "comes first in PATH.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops the answers from SetUp, which would report 0.2.0 and make the upgrade look successful.
    processes.outputs.clear();
    // For Homebrew the answer hangs on the link although the run is given the Cellar path, because
    // the link is what gets asked for its version.
    processes.outputs[c.method == "npm" ? c.executable : kBrewLink] = "orvex version 0.1.52\n";
    processes.outputs["npm"] = c.globalPrefix;  // what `npm prefix -g` prints
    Outcome r = update("0.1.52", c.method, false, c.executable);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out.find("Updated"), std::string::npos) << r.out;
    EXPECT_EQ(r.err, c.err);
    if (c.method == "npm") {
      // The newest npm start is the prefix query, so it comes after the install and only once the
      // version check has failed to find the new release.
      EXPECT_EQ(argsOf("npm"), "prefix\n-g\n");
    }
  }

  // A program that no longer runs there fails the same way, with the reason.
  processes.outputs.clear();
  processes.outputs["npm"] = "/usr/local\n";
  // A failure entry in place of an output makes the version check itself fail, as opposed to
  // reporting an old number.
  processes.failures[kNpmProgram] = "\"" + kNpmProgram + "\" was not found in PATH";
  Outcome r = update("0.1.52", "npm");
  EXPECT_EQ(r.status, 1);
  // Compares the first line alone; the advice that follows is covered by the cases above.
  EXPECT_EQ(r.err.substr(0, r.err.find('\n')), "  ✕ Update failed: npm installed v0.2.0, but " +
                                                   kNpmProgram + " cannot report its version (\"" +
                                                   kNpmProgram + "\" was not found in PATH)");
}

TEST_F(UpdateTest, NothingRunsUnlessTheReleaseIsNewer) {
  struct Case {
    std::string version, tag, method;
    bool json;
    std::string out;
  };
  // Shared by the "binary" and "unknown" methods, where there is no package manager to start and
  // the user gets the choices instead.
  const std::string instructions =
      "\n  Install the latest version:\n"
      "    brew install brimlab/tap/orvex\n"
      "    or\n"
      "    npx @brimlab/cli@latest\n"
      "    or download from\n"
      "    https://github.com/brimlab/cli/releases/tag/v0.2.0\n\n";
  // Equality follows the version order, not the text, so 0.1.52 is up to date against v0.1.52.0.
  // "dev" has no place in that order: it gets a warning and a command to run by hand. JSON runs
  // print the document alone, without the "Checking" line, drop the leading "v" from both
  // versions, and start nothing even when a newer release exists.
  const Case cases[] = {
      {"0.1.52", "0.1.52", "npm", false,
       "  Checking for updates...\n  ✓ Already up to date (0.1.52)\n"},
      {"v0.1.52", "v0.1.52", "npm", false,
       "  Checking for updates...\n  ✓ Already up to date (v0.1.52)\n"},
      {"0.1.52", "v0.1.52.0", "npm", false,
       "  Checking for updates...\n  ✓ Already up to date (0.1.52)\n"},
      // A build newer than the release is never "upgraded" to it.
      {"0.3.0", "v0.2.0", "npm", false,
       "  Checking for updates...\n  ✓ Ahead of the latest release (0.3.0; latest is v0.2.0)\n"},
      {"0.1.52", "v0.2.0", "binary", false,
       "  Checking for updates...\n  Update available: v0.1.52 → v0.2.0\n" + instructions},
      {"0.1.52", "v0.2.0", "unknown", false,
       "  Checking for updates...\n  Update available: v0.1.52 → v0.2.0\n" + instructions},
      {"dev", "v0.2.0", "npm", false,
       "  Checking for updates...\n  ⚠ Running a dev build. Latest release is v0.2.0\n\n"
       "  Run: npm install -g @brimlab/cli@0.2.0\n\n"},
      {"0.1.52", "v0.2.0", "npm", true,
       "{\n  \"current\": \"0.1.52\",\n  \"install_method\": \"npm\",\n  \"latest\": \"0.2.0\",\n"
       "  \"up_to_date\": false\n}\n"},
      // "up_to_date" means equal: a build ahead of the release is not.
      {"v0.3.0", "v0.2.0", "homebrew", true,
       "{\n  \"current\": \"0.3.0\",\n  \"install_method\": \"homebrew\",\n  \"latest\": "
       "\"0.2.0\",\n  \"up_to_date\": false\n}\n"},
      {"0.2.0", "v0.2.0.0", "homebrew", true,
       "{\n  \"current\": \"0.2.0\",\n  \"install_method\": \"homebrew\",\n  \"latest\": "
       "\"0.2.0.0\",\n  \"up_to_date\": true\n}\n"},
      {"dev", "v0.2.0", "binary", true,
       "{\n  \"current\": \"dev\",\n  \"install_method\": \"binary\",\n  \"latest\": \"0.2.0\",\n"
       "  \"up_to_date\": false\n}\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version + " / " + c.tag + " / " + c.method + (c.json ? " json" : ""));
    // The number in "name" shows that fields other than the tag may have any type without spoiling
    // the answer.
    host->answer = sys::HTTPResponse{200, "{\"tag_name\": \"" + c.tag + "\", \"name\": 7}"};
    Outcome r = update(c.version, c.method, c.json);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, "");
  }
  // Checked after the loop because the recorded starts add up over all cases, so one start in any
  // of them would show here.
  EXPECT_EQ(argsOf("npm"), "(not run)");
  EXPECT_EQ(argsOf("brew"), "(not run)");
}

// The warning's two leading spaces are part of it, in its colour.
TEST_F(UpdateTest, TheDevBuildWarningIsStyledWhole) {
  // Has to be set before update(), which copies it into the context of the run.
  colorLevel = term::ColorLevel::TrueColor;
  Outcome r = update("dev", "npm");
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string warning = term::warnStyle.render("  ⚠ ", term::ColorLevel::TrueColor) +
                              "Running a dev build. Latest release is ";
  // The newline in front ties the match to the start of a line, so plain spaces printed before the
  // coloured part would not pass.
  EXPECT_NE(r.out.find("\n" + warning), std::string::npos) << r.out;
}

TEST_F(UpdateTest, ReleaseAnswersThatSayNothingUsable) {
  // The checks build on each other: status, JSON syntax, object, type of the tag, then its text. A
  // 403 is reported by its status even though its body is valid JSON. A tag of just "v" is empty
  // once the prefix is dropped and counts as missing. The escape character in the "nightly" tag
  // must come out as visible \x1b, so the answer cannot send control codes to the terminal. A
  // transport failure keeps its own text.
  const std::pair<Result<sys::HTTPResponse>, std::string> cases[] = {
      {sys::HTTPResponse{403, R"({"message": "API rate limit exceeded"})"},
       "GitHub API returned 403"},
      {sys::HTTPResponse{200, "<html><body>Sign in</body></html>"},
       "the release answer is not JSON: parse error at line 1, column 1: syntax error while "
       "parsing value - invalid literal; last read: '<'"},
      {sys::HTTPResponse{200, "[]"}, "the release answer is not a JSON object"},
      {sys::HTTPResponse{200, R"({"tag_name": 52})"},
       "the release answer's \"tag_name\" is not text"},
      {sys::HTTPResponse{200, R"({"name": "no tag"})"}, "the latest release has no version tag"},
      {sys::HTTPResponse{200, R"({"tag_name": "v"})"}, "the latest release has no version tag"},
      {sys::HTTPResponse{200, R"({"tag_name": "nightly\u001b[2J"})"},
       "the latest release's tag \"nightly\\x1b[2J\" is not a version (expected dotted numbers "
       "such as 1.2.3)"},
      {fail("Get \"https://releases.example.test/latest\": Timeout was reached"),
       "Get \"https://releases.example.test/latest\": Timeout was reached"},
  };
  for (const auto& [answer, reason] : cases) {
    SCOPED_TRACE(reason);
    host->answer = answer;
    Outcome r = update("0.1.52", "npm");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "  Checking for updates...\n");
    EXPECT_EQ(r.err, "  ✕ Failed to check for updates: " + reason + "\n");
    // The same failure in JSON mode leaves stdout empty and puts a single error object on stderr.
    r = update("0.1.52", "npm", true);
    EXPECT_EQ(r.out, "");
    // The expected text goes through the encoder because several reasons contain quotes or
    // backslashes that JSON has to escape.
    EXPECT_EQ(
        r.err,
        sys::encodeJSON(sys::Json{{"error", "Failed to check for updates: " + reason}}) + "\n");
  }
  EXPECT_EQ(argsOf("npm"), "(not run)");
}

// The whole command line in-process: the release number, the install (from the program's
// path), the release address and the package manager all come through the context, none from
// the process.
TEST_F(UpdateTest, TheCommandReadsEverythingThroughItsContext) {
  // Builds its own context instead of calling update(), which would fill in the options itself and
  // bypass the code that derives them.
  std::istringstream in;
  std::ostringstream out, err;
  cmd::Context ctx(in, out, err);
  FakeEnvironment env;
  env.vars["ORVEX_RELEASE_URL"] = "https://releases.example.test/mine";
  ctx.environment = &env;
  ctx.transport = host;
  ctx.processes = &processes;
  ctx.version = {.release = "0.1.52"};
  // Nothing exists at this path, so npm can only be recognised from the text of the path.
  ctx.executablePath = "/nonexistent/lib/node_modules/@brimlab/cli/bin/orvex";
  // The check after the upgrade starts this same path, so the fake answer has to be stored under
  // it.
  processes.outputs[*ctx.executablePath] = "orvex version 0.2.0\n";

  ASSERT_EQ(cmd::run(ctx, {"update"}), 0) << err.str();
  EXPECT_EQ(host->requests.at(0).url, "https://releases.example.test/mine");
  EXPECT_EQ(*host->requests.at(0).header("User-Agent"), "orvex-cli/0.1.52");
  EXPECT_EQ(argsOf("npm"), "install\n-g\n@brimlab/cli@0.2.0\n");

  // The same program not installed by a package manager runs nothing.
  processes.started.clear();
  // Without a path no install method can be derived. The release is still newer, so the empty list
  // of starts comes from the unknown install and not from being up to date.
  ctx.executablePath = std::nullopt;
  ASSERT_EQ(cmd::run(ctx, {"update"}), 0) << err.str();
  EXPECT_TRUE(processes.started.empty());
}

TEST(BuildVersionTest, WhatVersionShows) {
  // The release number wins over the described one, the described one is used when there is no
  // release, and a build with neither gets the fixed text.
  EXPECT_EQ((cmd::BuildVersion{.release = "0.1.52", .described = "v0.1.51-3-gabc"}).shown(),
            "0.1.52");
  EXPECT_EQ((cmd::BuildVersion{.described = "v0.1.51-3-gabc"}).shown(), "v0.1.51-3-gabc");
  EXPECT_EQ(cmd::BuildVersion{}.shown(), "unknown (built from source)");
}

}  // namespace
}  // namespace orvex::testsupport
