// Deploy and redeploy as a process against the emulator: the request bodies as the platform
// receives them, and real deployment waits through the emulator's deployment plans, run
// quickly through the hidden time scale, interrupted, failed and timed out.

#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>
#include <thread>

#include "support/emulator.h"
#include "support/process.h"

namespace orvex::testsupport {
namespace {

using namespace std::chrono_literals;

// The run's clock goes a thousand times as fast: a 3-second pause takes 3 ms.
const Env kFast = {{"ORVEX_TEST_TIME_SCALE", "1000"}};

class DeployTest : public EmulatorTest {
 protected:
  // The one recorded request of `operation`: its raw body must be exactly the client's
  // envelope around `variables`.
  void expectBody(const std::string& operation, const std::string& variables) const {
    sys::Json sent = emulator().requests(operation);
    ASSERT_EQ(sent.size(), 1u) << operation;
    std::string query = sent[0]["json"]["query"].dump();
    EXPECT_EQ(sent[0]["body"].get<std::string>(), "{\"query\":" + query +
                                                      ",\"variables\":" + variables +
                                                      ",\"operationName\":\"" + operation + "\"}");
  }

  // GraphQL operations recorded after the first request of `operation`.
  std::vector<std::string> operationsAfter(const std::string& operation) const {
    std::vector<std::string> names;
    bool seen = false;
    for (const sys::Json& request : emulator().requests()) {
      std::string name = request.value("operationName", "");
      if (seen) names.push_back(name);
      if (name == operation) seen = true;
    }
    return names;
  }
};

TEST_F(DeployTest, CreateSendsExactlyTheGivenSettings) {
  ProcessResult r = runOrvex({"deploy", "shop", "--repo", "myrepo", "--branch", "dev", "--region",
                              "us-east-1", "--memory", "512Mi", "--vcpu", "0.5",
                              "--destroy-timeout-seconds", "0", "--env", "A=1", "--port", "3000"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  expectBody("createService",
             R"({"input":{"name":"shop","source":"repo","repo":"myrepo","branch":"dev",)"
             R"("ports":[{"name":"http","port":3000,"protocol":"http","visibility":"public"}],)"
             R"("envVars":[{"key":"A","value":"1"}],"memory":"512Mi","vcpus":"0.5",)"
             R"("regions":["us-east-1"]}})");
  EXPECT_EQ(r.out,
            "\n  ✓ Service created: shop\n"
            "  Status          ◐ building\n"
            "  Endpoint        https://shop-demo.orvex.app\n\n");
  EXPECT_EQ(r.err, "  ▸ workspace=default\n");
}

TEST_F(DeployTest, UpdateSendsZeroButNotEmptyValues) {
  workdir_.write("f.env", "LOG_LEVEL=debug\n");
  ProcessResult r =
      runOrvex({"deploy", "api", "--project", "backend", "--memory", "", "--vcpu", "1",
                "--destroy-timeout-seconds", "0", "--env-file", "f.env", "--region", "us-east-1"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  expectBody("updateService",
             R"({"input":{"name":"api","project":"backend","vcpus":"1",)"
             R"("envVars":[{"key":"LOG_LEVEL","value":"debug"}],"destroyTimeoutSeconds":0}})");
  EXPECT_EQ(r.out, "\n  ✓ Service updated: api\n  Status          ◐ building\n\n");

  r = runOrvex({"redeploy", "nothing-here", "--project", "backend"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err,
            "  ▸ workspace=default  project=backend  (project flag)\n"
            "  ✕ Service \"nothing-here\" not found\n");
}

// One create, then one list request per poll: the plan shows building twice, then active.
TEST_F(DeployTest, WaitPollsUntilActive) {
  emulator().arrangeDeployment({"building", "building", "active"}, "shop");
  ProcessResult r = runOrvex({"deploy", "shop", "--repo", "myrepo", "--wait"}, kFast);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out,
            "\n  ✓ Service created: shop\n"
            "  Status          ◐ building\n"
            "  Endpoint        https://shop-demo.orvex.app\n"
            "  ✓ Service active: shop\n"
            "  Endpoint        https://shop-demo.orvex.app\n\n");
  EXPECT_EQ(r.err, "  ▸ workspace=default\n  status ◐ building\n  status ● active\n");
  EXPECT_EQ(emulator().requests("createService").size(), 1u);
  EXPECT_EQ(operationsAfter("createService"),
            (std::vector<std::string>{"listServices", "listServices", "listServices"}));
  sys::Json operations = emulator().counters()["operations"];
  EXPECT_EQ(operations, sys::Json::parse(R"({"listProjects": 1, "listServices": 4,
                                             "createService": 1})"))
      << operations.dump();  // the context check and the lookup come first

  // In JSON mode: the final Service record alone, nothing during the wait.
  emulator().arrangeDeployment({"deploying", "active"}, "shop");
  r = runOrvex({"--json", "redeploy", "shop", "--wait"}, kFast);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  sys::Json service = sys::Json::parse(r.out);
  EXPECT_EQ(service["name"], "shop");
  EXPECT_EQ(service["status"], "active");
}

TEST_F(DeployTest, WaitEndsOnFailureOrAfterTheLimit) {
  emulator().arrangeDeployment(
      sys::Json::parse(R"(["building", {"status": "failed", "errorMessage": "exit code 1"}])"),
      "shop");
  ProcessResult r = runOrvex({"deploy", "shop", "--repo", "myrepo", "--wait"}, kFast);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err,
            "  ▸ workspace=default\n  status ◐ building\n  status ● failed\n"
            "  ✕ service \"shop\" deployment failed: exit code 1. Run: orvex logs shop --build\n");

  // Ten minutes of "building" pass in well under a second of real time.
  emulator().arrangeDeployment({"building"}, "shop");
  auto start = std::chrono::steady_clock::now();
  r = runOrvex({"redeploy", "shop", "--wait", "--json"}, kFast);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 20s);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "{\"error\":\"timed out waiting for service \\\"shop\\\" to become active (last "
            "result: building). Run: orvex status shop\"}\n");
  EXPECT_GT(operationsAfter("updateService").size(), 10u);
}

// On a terminal the status line stays alive with the time waited, redrawn in place; each
// status still gets a line of its own.
TEST_F(DeployTest, OnATerminalTheWaitShowsTheTimeWaited) {
  emulator().arrangeDeployment({"building", "building", "building", "active"}, "shop");
  Env env = orvexEnv();
  for (const auto& [k, v] : kFast) env[k] = v;
  ProcessOptions options = orvexCommand({"deploy", "shop", "--repo", "myrepo", "--wait"}, env);
  options.cwd = workdir_.str();
  PtyProcess pty(options);
  ASSERT_EQ(pty.wait(), 0) << pty.plainOutput();
  std::string raw = pty.output();
  EXPECT_NE(raw.find("\x1b[K"), std::string::npos) << raw;  // redrawn in place
  std::string plain = pty.plainOutput();
  // Carriage returns are dropped from the plain text: the redraws follow one another.
  EXPECT_TRUE(std::regex_search(plain, std::regex("status ◐ building  [0-9]+(m[0-9]{2})?s")))
      << plain;
  EXPECT_NE(plain.find("s\n  status ● active\n"), std::string::npos) << plain;
}

// A terminal that cannot move the cursor (TERM dumb or unset) gets a line per change, as a
// pipe does: no redraws for a screen reader to announce.
TEST_F(DeployTest, OnADumbTerminalTheWaitPrintsALinePerChange) {
  for (const char* term : {"dumb", ""}) {
    SCOPED_TRACE(term);
    emulator().reset();
    emulator().arrangeDeployment({"building", "building", "building", "active"}, "shop");
    Env env = orvexEnv();
    for (const auto& [k, v] : kFast) env[k] = v;
    env["TERM"] = term;
    ProcessOptions options = orvexCommand({"deploy", "shop", "--repo", "myrepo", "--wait"}, env);
    options.cwd = workdir_.str();
    PtyProcess pty(options);
    ASSERT_EQ(pty.wait(), 0) << pty.plainOutput();
    std::string raw = pty.output();
    EXPECT_EQ(raw.find("\x1b[K"), std::string::npos) << raw;
    EXPECT_EQ(std::regex_search(raw, std::regex("\r[^\n]")), false) << raw;
    EXPECT_NE(pty.plainOutput().find("  status ◐ building\n  status ● active\n"), std::string::npos)
        << pty.plainOutput();
  }
}

// Ctrl-C ends the wait at once, in its pause between polls or while a poll is under way.
TEST_F(DeployTest, InterruptDuringTheWaitEndsAtOnce) {
  struct Case {
    const char* label;
    bool slowPoll;      // the first poll hangs on the platform
    const char* ready;  // what shows that the wait has begun
  };
  for (const Case& c :
       {Case{"in the pause", false, "status"}, Case{"during a poll", true, "Service created"}}) {
    SCOPED_TRACE(c.label);
    emulator().reset();
    emulator().arrangeDeployment({"building"}, "shop");
    if (c.slowPoll) {
      // The lookup before the create goes through; the wait's first poll does not answer.
      emulator().injectFault({{"operation", "listServices"}, {"skip", 1}, {"latencyMs", 60000}});
    }
    ProcessOptions options =
        orvexCommand({"deploy", "shop", "--repo", "myrepo", "--wait"}, orvexEnv());
    options.cwd = workdir_.str();
    PtyProcess pty(options);
    ASSERT_TRUE(pty.waitFor(c.ready)) << pty.plainOutput();
    if (c.slowPoll) std::this_thread::sleep_for(200ms);  // the poll is on its way
    auto start = std::chrono::steady_clock::now();
    pty.write("\x03");
    EXPECT_EQ(pty.wait(10s), 130);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    EXPECT_NE(pty.plainOutput().find("Stopped waiting; the deployment goes on on the platform. "
                                     "Run: orvex status shop"),
              std::string::npos)
        << pty.plainOutput();
  }
}

}  // namespace
}  // namespace orvex::testsupport
