// `orvex update` against the emulator's release endpoint: the development build as a process
// (human and JSON, failures, an npm installation), and the check itself in-process where a
// release build's version or a short time limit is needed.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "cmd/fatal.h"
#include "cmd/update.h"
#include "support/build_paths.h"
#include "support/emulator.h"
#include "support/fake_environment.h"
#include "support/process.h"

namespace orvex::testsupport {
namespace {

// Points the update check at the emulator by overriding the release URL, in one of two ways. Tests
// of the development build start the real program with ORVEX_RELEASE_URL set; the others call
// cmd::runUpdate directly, which lets them choose the version, the installation method and the
// time limit. Both give a ProcessResult, so the assertions read alike. A test sets the tag or a
// fault first, runs the check, then looks at the output and at the requests logged under this
// path.
const std::string kReleasePath = "/repos/brimlab/cli/releases/latest";

class UpdateE2ETest : public EmulatorTest {
 protected:
  std::string releaseURL() const { return emulator().url() + kReleasePath; }
  Env releaseEnv() const { return {{"ORVEX_RELEASE_URL", releaseURL()}}; }
  // Changes the release the emulator serves, not the fixture, hence const. A notesBytes above zero
  // makes the answer large.
  void setTag(const std::string& tag, int notesBytes = 0) const {
    emulator().control("POST", "release", {{"tag", tag}, {"notesBytes", notesBytes}});
  }

  // The check in-process with the real transport, as a release build of `version` installed
  // with `method` runs it.
  ProcessResult runInProcess(const std::string& version, const std::string& method,
                             std::chrono::milliseconds timeout = std::chrono::seconds(10)) const {
    std::istringstream in;
    std::ostringstream out, err;
    cmd::Context ctx(in, out, err);
    testsupport::FakeEnvironment env;  // an empty one: the system's certificate authorities
    ctx.environment = &env;
    ProcessResult result;
    // Stands in for the program's own top level: a Failure becomes its printed message and exit
    // code 1. Any other exception passes through and fails the test.
    try {
      cmd::runUpdate(ctx, {.version = version,
                           .installMethod = method,
                           .executablePath = std::nullopt,
                           .releaseURL = releaseURL(),
                           .timeout = timeout});
      result.exitCode = 0;
    } catch (const cmd::Failure& failure) {
      cmd::printFailure(err, term::Palette(), failure.message(), false, false, std::nullopt);
      result.exitCode = 1;
    }
    // Read after both outcomes, so lines printed before a failure are kept.
    result.out = out.str();
    result.err = err.str();
    return result;
  }
};

TEST_F(UpdateE2ETest, DevelopmentBuildShowsTheLatestReleaseAndHowToInstallIt) {
  setTag("v0.2.0");
  ProcessResult r = runOrvex({"update"}, releaseEnv());
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");  // no context hint line
  EXPECT_EQ(r.out,
            "  Checking for updates...\n"
            "  ⚠ Running a dev build. Latest release is v0.2.0\n"
            "\n"
            "  Install the latest version:\n"
            "    brew install brimlab/tap/orvex\n"
            "    or\n"
            "    npx @brimlab/cli@latest\n"
            "    or download from\n"
            "    https://github.com/brimlab/cli/releases/tag/v0.2.0\n"
            "\n");
  // One anonymous GET: the configured API key stays with the platform.
  sys::Json sent = emulator().control("GET", "requests?path=" + kReleasePath);
  // Checked before the second run, which would add another request under the same path.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]["method"], "GET");
  EXPECT_EQ(sent[0]["headers"]["user-agent"], "orvex-cli/dev");
  EXPECT_FALSE(sent[0]["headers"].contains("authorization"));
  // The check makes no platform request at all, not even to look up a workspace.
  EXPECT_EQ(emulator().counters()["graphql"], 0);

  r = runOrvex({"update", "--json"}, releaseEnv());
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // The tag's leading "v" is dropped here, so v0.2.0 becomes 0.2.0. A development build counts as
  // not up to date.
  EXPECT_EQ(r.out,
            "{\n  \"current\": \"dev\",\n  \"install_method\": \"binary\",\n  \"latest\": "
            "\"0.2.0\",\n  \"up_to_date\": false\n}\n");
}

// Installed through npm, a development build names npm but never runs it.
TEST_F(UpdateE2ETest, DevelopmentBuildInstalledWithNpmRunsNothing) {
  TempDir install;
  // The installation method is recognised from where the executable lies. The same binary that
  // counts as "binary" in its build directory is taken for an npm installation under node_modules,
  // so the test has to run a copy placed there.
  auto binary = install.path() / "lib/node_modules/@brimlab/cli/bin/orvex";
  std::filesystem::create_directories(binary.parent_path());
  std::filesystem::copy_file(kOrvexBinary, binary);
  std::filesystem::permissions(binary, std::filesystem::perms::owner_all);
  // This npm only leaves a marker file, whose absence at the end proves it was not started.
  auto npm = install.write("bin/npm", "#!/bin/sh\ntouch '" + install.str() + "/npm-ran'\n");
  std::filesystem::permissions(npm, std::filesystem::perms::owner_all);

  Env env = orvexEnv();
  for (const auto& [name, value] : releaseEnv()) env[name] = value;
  // The marker npm comes first, so any call to npm would find it before a real one; the rest of
  // PATH stays usable.
  env["PATH"] = (install.path() / "bin").string() + ":" + std::getenv("PATH");
  ProcessOptions options;
  options.argv = {binary.string(), "update"};
  options.env = env;
  options.cwd = workdir_.str();
  ProcessResult r = runProcess(options);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // No tag was set, so v0.1.52 is the emulator's own release. The package version in the command
  // is written without the "v".
  EXPECT_EQ(r.out,
            "  Checking for updates...\n"
            "  ⚠ Running a dev build. Latest release is v0.1.52\n"
            "\n"
            "  Run: npm install -g @brimlab/cli@0.1.52\n"
            "\n");
  EXPECT_FALSE(install.exists("npm-ran"));
}

TEST_F(UpdateE2ETest, ReleaseEndpointFailures) {
  struct Case {
    const char* name;
    sys::Json fault;  // null: none
    int notesBytes;
    std::string reason;
  };
  const Case cases[] = {
      {"rate limited",
       {{"status", 403}, {"body", {{"message", "API rate limit exceeded"}}}},
       0,
       "GitHub API returned 403"},
      {"a captive portal's page",
       {{"status", 200}, {"contentType", "text/html"}, {"body", "<html>Log in</html>"}},
       0,
       "the release answer is not JSON: parse error at line 1, column 1: syntax error while "
       "parsing value - invalid literal; last read: '<'"},
      {"20 MB of release notes", nullptr, 20'000'000,
       "Get \"" + releaseURL() + "\": response body larger than 1 MiB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what the previous case injected; the release notes case needs the endpoint to answer
    // normally.
    emulator().clearFaults();
    setTag("v0.2.0", c.notesBytes);
    if (!c.fault.is_null()) {
      // The cases are const, so the path is added to a copy. It confines the fault to the release
      // endpoint.
      sys::Json fault = c.fault;
      fault["path"] = kReleasePath;
      emulator().injectFault(fault);
    }
    ProcessResult r = runOrvex({"update"}, releaseEnv());
    EXPECT_EQ(r.exitCode, 1);
    // This line is printed before the request is made, so it shows even when the check fails.
    EXPECT_EQ(r.out, "  Checking for updates...\n");
    EXPECT_EQ(r.err, "  ✕ Failed to check for updates: " + c.reason + "\n");
  }

  // No release at all: the endpoint answers 404.
  emulator().clearFaults();
  // A null tag removes the release. With --json the progress line is left out and the error is an
  // object on standard error.
  emulator().control("POST", "release", {{"tag", nullptr}});
  ProcessResult r = runOrvex({"update", "--json"}, releaseEnv());
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "{\"error\":\"Failed to check for updates: GitHub API returned 404\"}\n");
}

TEST_F(UpdateE2ETest, AnEndpointThatNeverAnswersIsGivenUpAfterTheLimit) {
  emulator().injectFault({{"path", kReleasePath}, {"latencyMs", 5000}});
  auto start = std::chrono::steady_clock::now();
  ProcessResult r = runInProcess("0.1.52", "npm", std::chrono::milliseconds(300));
  // The bound lies between the 300 ms limit and the 5000 ms delay: a run that waited for the
  // answer would exceed it, while a slow machine still has ample room.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  EXPECT_EQ(r.exitCode, 1);
  // Only the start of the message and the words "timed out" are fixed, leaving the transport free
  // in how it words the rest.
  EXPECT_EQ(r.err.rfind("  ✕ Failed to check for updates: Get \"" + releaseURL() + "\": ", 0), 0u)
      << r.err;
  EXPECT_NE(r.err.find("timed out"), std::string::npos) << r.err;
}

// A release build installed with npm upgrades through a stand-in npm first on PATH.
TEST_F(UpdateE2ETest, ReleaseBuildUpgradesThroughNpm) {
  setTag("v0.2.0");
  TempDir bin;
  // Writes each argument on its own line, so the file shows exactly how the command was split.
  auto npm = bin.write("npm", "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + bin.str() + "/args'\n");
  std::filesystem::permissions(npm, std::filesystem::perms::owner_all);
  // Copied into a string because setenv may invalidate the pointer getenv returned, and the value
  // is needed again to restore PATH.
  std::string path = std::getenv("PATH");
  // The check runs inside the test process, so npm is looked up through this process's own PATH.
  setenv("PATH", (bin.str() + ":" + path).c_str(), 1);
  ProcessResult r = runInProcess("0.1.52", "npm");
  // Restored before the first ASSERT, which would leave the test early and let the changed PATH
  // reach later tests.
  setenv("PATH", path.c_str(), 1);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out,
            "  Checking for updates...\n"
            "  Update available: v0.1.52 → v0.2.0\n"
            "  Running: npm install -g @brimlab/cli@0.2.0\n"
            "  ✓ Updated to v0.2.0\n");
  EXPECT_EQ(bin.read("args"), "install\n-g\n@brimlab/cli@0.2.0\n");
  sys::Json sent = emulator().control("GET", "requests?path=" + kReleasePath);
  ASSERT_EQ(sent.size(), 1u);
  // The user agent carries the version passed in, where the development build sent "dev".
  EXPECT_EQ(sent[0]["headers"]["user-agent"], "orvex-cli/0.1.52");
}

}  // namespace
}  // namespace orvex::testsupport
