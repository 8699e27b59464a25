// `orvex exec` against the emulator's simulated shell: the request byte for byte, the remote
// output passed on exactly and the remote exit code as the process's own.
#include <string>

#include <gtest/gtest.h>

#include "sdk/operations.h"
#include "support/emulator.h"
#include "support/process.h"

namespace orvex::testsupport {
namespace {

using ExecTest = EmulatorTest;

const char* const kHint = "  ▸ workspace=demo  project=backend  (workspace flag, project flag)\n";

TEST_F(ExecTest, RunsTheJoinedWordsAndPassesTheOutputOn) {
  ProcessResult r = runOrvex({"exec", "api", "-w", "demo", "--project", "backend", "--", "printf",
                              "%s-%s-%s", "x y", "z"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "x-y-z");  // no line end added
  EXPECT_EQ(r.err, kHint);

  std::string document;
  for (const sdk::OperationDocument& op : sdk::operationDocuments())
    if (std::string(op.name) == "execService") document = op.document;
  sys::Json sent = emulator().requests("execService");
  ASSERT_EQ(sent.size(), 1u);
  // The quoting of "x y" is gone: the words are joined by single blanks.
  EXPECT_EQ(sent[0]["body"],
            "{\"query\":" + sys::encodeJSON(sys::Json(document)) +
                R"(,"variables":{"serviceId":null,"name":"api","command":"printf %s-%s-%s x y z",)"
                R"("project":"backend","ws":"demo"},"operationName":"execService"})");
}

TEST_F(ExecTest, TheRemoteExitCodeBecomesTheProcesssOwn) {
  struct Case {
    std::vector<std::string> command;
    int status;
    std::string out, err;
  };
  const Case cases[] = {
      {{"false"}, 1, "", ""},
      {{"exit", "7"}, 7, "", ""},
      {{"echo oops >&2"}, 0, "", "oops\n"},
      {{"nope"}, 127, "", "sh: 1: nope: not found\n"},
      {{"echo", "out;", "echo err >&2;", "exit", "3"}, 3, "out\n", "err\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.command));
    std::vector<std::string> args = {"exec", "api", "-w", "demo", "--project", "backend", "--"};
    args.insert(args.end(), c.command.begin(), c.command.end());
    ProcessResult r = runOrvex(args);
    EXPECT_EQ(r.exitCode, c.status) << r.err;
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, kHint + c.err);
  }
}

TEST_F(ExecTest, JSONModeAndFailures) {
  ProcessResult r = runOrvex(
      {"--json", "exec", "api", "-w", "demo", "--project", "backend", "--", "echo hi; exit 4"});
  EXPECT_EQ(r.exitCode, 4);
  EXPECT_EQ(r.out, "{\n  \"exitCode\": 4,\n  \"stdout\": \"hi\\n\",\n  \"stderr\": \"\"\n}\n");
  EXPECT_EQ(r.err, "");

  // A service that is not running is a local failure with the platform's words.
  r = runOrvex({"exec", "jobs", "-w", "demo", "--project", "backend", "--", "true"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("  ✕ "), std::string::npos) << r.err;

  r = runOrvex({"exec", "api"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("requires at least 2 arg(s), only received 1"), std::string::npos) << r.err;
  EXPECT_EQ(emulator().requests("execService").size(), 2u);
}

// The command runs only once the context check has passed: a check that fails after a while
// (the listing answers 503 a second late) fails the run before the command reaches the
// platform, so nothing ran whose output was thrown away.
TEST_F(ExecTest, AFailingContextCheckRunsNothing) {
  emulator().injectFault(
      {{"operation", "listProjects"}, {"status", 503}, {"latencyMs", 1000}, {"times", 1}});
  ProcessResult r =
      runOrvex({"exec", "api", "-w", "demo", "--project", "backend", "--", "./migrate --apply"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("configured workspace \"demo\" is not usable: returned error 503"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(emulator().requests("execService").size(), 0u);
  EXPECT_EQ(emulator().requests("listProjects").size(), 1u);
}

}  // namespace
}  // namespace orvex::testsupport
