// Proves the test fixture itself: child processes with a clean environment, a terminal,
// the emulator started and steered through its control API, over HTTP and HTTPS.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "support/emulator.h"
#include "support/process.h"
#include "sys/executable.h"

namespace orvex::testsupport {
namespace {

// Checks the helpers that the end-to-end tests stand on, from plain child processes up to a
// running emulator. The process and directory tests need no emulator. The fixture tests reach
// theirs through emulator(), send it this query, and then read back its state, request log and
// counters to see what arrived. The HTTPS test starts an emulator of its own with generated
// certificates, and the last test runs this same binary again as a child and reads its GoogleTest
// report.
const char* kListWorkspaces =
    "\nquery listWorkspaces {\n\tworkspaceList {\n\t\tid\n\t\tname\n\t\tslug\n\t\tisDefault\n"
    "\t\trole\n\t\tcreatedAt\n\t}\n}\n";

// The service named `name` in the emulator's state; fails the test when there is none.
sys::Json serviceNamed(const sys::Json& state, const std::string& name) {
  for (const auto& s : state.at("services")) {
    if (s["name"] == name) return s;
  }
  // ADD_FAILURE does not end the test, so the empty object lets the caller go on to its own checks
  // with the failure already recorded.
  ADD_FAILURE() << "no service " << name << " in " << state.dump();
  return sys::Json::object();
}

TEST(ProcessTest, RunsWithACleanEnvironmentInputAndWorkingDirectory) {
  TempDir dir;
  ProcessOptions options;
  options.argv = {"env"};
  options.env = {{"ORVEX_X", "1"}};
  ProcessResult env = runProcess(options);
  EXPECT_EQ(env.exitCode, 0);
  EXPECT_NE(env.out.find("ORVEX_X=1\n"), std::string::npos);
  // PATH is there although the options did not name it, while HOME must not leak in from the
  // test's own environment.
  EXPECT_NE(env.out.find("PATH="), std::string::npos);
  EXPECT_EQ(env.out.find("HOME="), std::string::npos) << env.out;

  options = {};
  options.argv = {"cat"};
  // More than a Linux pipe holds by default (64 KiB). A runner that wrote the whole input before
  // reading any output would block against a `cat` that is itself blocked on writing.
  options.stdinText = std::string(200000, 'x') + "\nend";
  ProcessResult cat = runProcess(options);
  EXPECT_EQ(cat.out, *options.stdinText);

  options = {};
  options.argv = {"pwd"};
  options.cwd = dir.str();
  EXPECT_EQ(runProcess(options).out, dir.str() + "\n");

  options = {};
  options.argv = {"ls", "/nonexistent-orvex"};
  ProcessResult ls = runProcess(options);
  EXPECT_NE(ls.exitCode, 0);
  EXPECT_FALSE(ls.err.empty());

  options = {};
  options.argv = {"sleep", "10"};
  options.timeout = std::chrono::milliseconds(200);
  ProcessResult slow = runProcess(options);
  EXPECT_TRUE(slow.timedOut);
  // A timeout has no exit status to report, so -1 goes with timedOut. The 10 second sleep is far
  // longer than the 200 ms limit.
  EXPECT_EQ(slow.exitCode, -1);

  options = {};
  options.argv = {"/nonexistent/program"};
  // A program that cannot be started is an exception, unlike the `ls` above, which ran and
  // reported its own failure.
  EXPECT_THROW(runProcess(options), std::runtime_error);
}

TEST(ProcessTest, RunsUnderATerminalAndTakesKeystrokes) {
  ProcessOptions options;
  options.argv = {"cat"};
  PtyProcess pty(options);
  pty.write("hello\r");
  EXPECT_TRUE(pty.waitFor("hello"));
  // Ctrl-D means end of input only at the start of a line. The carriage return above has already
  // ended the line, so `cat` sees the end and exits with 0.
  pty.write("\x04");
  EXPECT_EQ(pty.wait(), 0);

  options.argv = {"tty"};
  PtyProcess tty(options);
  EXPECT_EQ(tty.wait(), 0);
  EXPECT_NE(tty.plainOutput().find("/dev/pts/"), std::string::npos) << tty.output();
}

TEST(TempDirTest, WritesReadsAndCleansUp) {
  // Declared outside the block so that the path outlives `home`, whose destructor must have
  // removed the folder by the last check.
  std::filesystem::path where;
  {
    TempHome home;
    where = home.path();
    home.write(".config/orvex/config", "{}\n");
    EXPECT_EQ(home.read(".config/orvex/config"), "{}\n");
    EXPECT_TRUE(std::filesystem::exists(home.configFile()));
    EXPECT_EQ(home.env().at("HOME"), home.str());
  }
  EXPECT_FALSE(std::filesystem::exists(where));
}

class EmulatorFixtureTest : public EmulatorTest {};

TEST_F(EmulatorFixtureTest, RoundTripWithFaultInjectionAndRecording) {
  HttpResponse ok = emulator().graphql(kListWorkspaces, nullptr, "listWorkspaces");
  ASSERT_EQ(ok.status, 200) << ok.body;
  EXPECT_EQ(ok.json()["data"]["workspaceList"][0]["slug"], "demo");

  std::string id = emulator().injectFault(
      {{"operation", "listWorkspaces"}, {"status", 503}, {"body", "upstream unavailable"}});
  EXPECT_FALSE(id.empty());
  HttpResponse failed = emulator().graphql(kListWorkspaces, nullptr, "listWorkspaces");
  EXPECT_EQ(failed.status, 503);
  EXPECT_EQ(failed.body, "upstream unavailable");

  // Cleared before a request can meet it. The first fault has no `times` and would still apply, so
  // the 200 below shows that both are gone.
  emulator().injectFault({{"operation", "listWorkspaces"},
                          {"errors", sys::Json::array({{{"message", "boom"}}})},
                          {"times", 1}});
  emulator().clearFaults();
  EXPECT_EQ(emulator().graphql(kListWorkspaces, nullptr, "listWorkspaces").status, 200);

  sys::Json recorded = emulator().requests("listWorkspaces");
  // The three graphql() calls in order: normal, faulted, normal. A faulted request is logged too,
  // with the id of the fault that answered it.
  ASSERT_EQ(recorded.size(), 3u);
  EXPECT_EQ(recorded[0]["headers"]["authorization"], "Bearer " + emulator().apiKey());
  EXPECT_EQ(recorded[1]["fault"], id);
  EXPECT_EQ(recorded[1]["status"], 503);
  EXPECT_EQ(recorded[2]["json"]["query"], kListWorkspaces);
  EXPECT_EQ(emulator().counters()["operations"]["listWorkspaces"], 3);
}

TEST_F(EmulatorFixtureTest, ResetRestoresTheSeedAndControlCallsSteerServices) {
  emulator().setServiceStatus("api", "crashed", "OOM killed", "demo", "backend");
  sys::Json api = serviceNamed(emulator().state(), "api");
  EXPECT_EQ(api["status"], "crashed");
  EXPECT_EQ(api["errorMessage"], "OOM killed");
  emulator().arrangeDeployment(sys::Json::array({"building", "active"}), "api");
  emulator().reset();
  EXPECT_EQ(serviceNamed(emulator().state(), "api")["status"], "active");
  // The reset empties the log, and the state() call made since then has left no entry in it.
  EXPECT_TRUE(emulator().requests().empty());
  EXPECT_THROW(emulator().control("POST", "services/status", {{"service", "ghost"}}),
               std::runtime_error);
}

TEST(EmulatorHttpsTest, ServesOverTlsWithATestAuthority) {
  TempDir dir;
  TestCerts certs = makeTestCerts(dir.path());
  EmulatorOptions options;
  options.tlsCert = certs.serverCert;
  options.tlsKey = certs.serverKey;
  options.caFile = certs.ca;
  Emulator emulator(options);
  ASSERT_EQ(emulator.url().rfind("https://127.0.0.1:", 0), 0u) << emulator.url();
  EXPECT_EQ(emulator.graphql(kListWorkspaces, nullptr, "listWorkspaces").status, 200);
  // This client trusts a different authority from the one behind the server's certificate, so
  // verification fails and no response comes back.
  EXPECT_THROW(httpRequest("GET", emulator.url() + "/", "", {}, certs.otherCa), std::runtime_error);
  // The server notes the refused handshake when the client's alert arrives.
  sys::Json counters = emulator.counters();
  // Waits up to about a second (100 rounds of 10 ms) and stops early once the failure is counted.
  // If it never is, the checks below report the last counters read.
  for (int i = 0; i < 100 && counters["tlsFailures"] != 1; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    counters = emulator.counters();
  }
  EXPECT_EQ(counters["tlsHandshakes"], 1);
  EXPECT_EQ(counters["tlsFailures"], 1);
}

// GoogleTest skips every test of a suite whose SetUpTestSuite failed, and CTest counts a skip
// as no failure: suites whose emulator cannot start (graphql not installed, node missing)
// must fail each of their tests instead. This program runs two such suites of its own, one
// over HTTP and one over HTTPS, with an emulator script that does not exist.
TEST(EmulatorSuiteTest, FailsEveryTestWhenItsEmulatorCannotStart) {
  std::optional<std::string> self = sys::executablePath();
  ASSERT_TRUE(self);
  ProcessOptions options;
  // The filter names two other suites, so the child does not run this test again and start
  // children without end.
  options.argv = {*self, "--gtest_filter=DeleteTest.*:SDKTLSTest.*"};
  options.env = {{"ORVEX_TEST_EMULATOR_MAIN", "/nonexistent/emulator/main.js"}};
  ProcessResult r = runProcess(options);
  EXPECT_EQ(r.exitCode, 1) << r.out;
  EXPECT_EQ(r.out.find("[  SKIPPED ]"), std::string::npos) << r.out;
  // Together with the absence of skips, this shows that no selected test got through. The next two
  // checks make sure that both suites really ran and failed.
  EXPECT_NE(r.out.find("[  PASSED  ] 0 tests."), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("[  FAILED  ] DeleteTest."), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("[  FAILED  ] SDKTLSTest."), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("the emulator did not start"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace orvex::testsupport
