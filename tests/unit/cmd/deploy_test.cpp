// Deploy and redeploy in-process against a fake platform: the request each flag combination
// sends (fields left out versus sent empty or as 0), what is printed, and the deployment wait
// driven by a fake clock, so its pauses and its ten-minute limit take no real time.
#include "cmd/deploy.h"
#include "cmd/deploy_wait.h"

#include <gtest/gtest.h>

#include <variant>

#include "cmd/commands.h"
#include "sdk/records.h"
#include "support/in_process.h"

namespace orvex::cmd {
namespace {

using testsupport::InProcessResult;

// Time stands still until someone sleeps.
class FakeClock : public sys::Clock {
 public:
  std::chrono::system_clock::time_point now() const override { return now_; }
  // Moves the time on by exactly the pause, so a wait reaches its limit just through its own
  // sleeps. The pauses are kept for the tests to compare.
  void sleep(std::chrono::milliseconds duration) const override {
    sleeps.push_back(duration);
    now_ += duration;
  }
  // Mutable because sleep() is const in the interface it overrides.
  mutable std::vector<std::chrono::milliseconds> sleeps;

 private:
  // A fixed start of 481800 hours after the epoch. The tests depend on differences between times,
  // not on this value.
  mutable std::chrono::system_clock::time_point now_{std::chrono::hours(24 * 365 * 55)};
};

sys::Json serviceNode(const std::string& name, const std::string& status,
                      const std::string& errorMessage = "") {
  return {{"id", "svc_" + name},
          {"name", name},
          {"status", status},
          {"errorMessage", errorMessage},
          {"ports",
           {{{"name", "http"},
             {"port", "8080"},
             {"protocol", "http"},
             {"visibility", "public"},
             {"publicEndpoint", "https://" + name + ".orvex.app"}}}}};
}

sys::Json serviceList(std::vector<sys::Json> nodes) {
  return {{"serviceList", {{"nodes", nodes}}}};
}

class DeployWaitTest : public testsupport::InProcessTest {
 protected:
  // Builds the context by hand so that the wait can be called directly, without a command line.
  // The transport is the platform as it is now, so a test of this fixture has to keep that object
  // and not replace it.
  DeployWaitTest() : ctx(in, out, err) {
    ctx.transport = platform;
    ctx.resolvedConfig.APIKey = kKey;
    ctx.resolvedConfig.APIURL = "http://127.0.0.1:1/graphql";
    ctx.clock = &clock;
  }

  // What one poll finds: the service with this status, no service (nullopt), or an error.
  struct Poll {
    // The variant lets a braced list choose the outcome: {"building"} is a status and
    // {std::nullopt} is a service not listed.
    std::variant<std::string, std::nullopt_t> status;
    // Wins over the status, so error polls are written with an empty status, as in {"", "boom"}.
    std::string error = "";  // non-empty: the lookup fails with it
    std::string errorMessage = "";
  };
  // Prepares the answer to one poll. Answers are used in the order given, so a test prepares
  // exactly as many as the wait will ask for.
  void answer(const Poll& poll) {
    if (!poll.error.empty()) {
      platform->respondError("listServices", poll.error);
    } else if (std::holds_alternative<std::nullopt_t>(poll.status)) {
      // Lists another service and not an empty list, so the wait has to match by name and cannot
      // just take the first node.
      platform->respond("listServices", serviceList({serviceNode("other", "active")}));
    } else {
      platform->respond("listServices",
                        serviceList({serviceNode("myapi", std::get<std::string>(poll.status),
                                                 poll.errorMessage)}));
    }
  }

  Result<sdk::Service> wait() { return waitForServiceActive(ctx, ctx.newClient(), "myapi"); }

  // The streams are declared before ctx, which is built from them, so they exist first and are
  // destroyed after it.
  std::istringstream in;
  std::ostringstream out, err;
  Context ctx;
  FakeClock clock;
};

TEST_F(DeployWaitTest, EndsOnTheFirstFinalStatusWithOneLinePerChange) {
  struct Case {
    const char* label;
    std::vector<Poll> polls;
    std::string progress;  // standard error
    std::string failure;   // empty: success
  };
  // Statuses are compared without regard to case but printed as received: building, Building and
  // BUILDING give one line, and the last line says Active. An error text is compared with the line
  // before it: boom, boom, bang gives two lines, and bang prints again once building has come
  // between.
  const Case cases[] = {
      {"same status in other cases prints once",
       {{"building"}, {"Building"}, {"BUILDING"}, {"deploying"}, {"Active"}},
       "  status ◐ building\n  status ◐ deploying\n  status ● Active\n",
       ""},
      {"running is success too", {{"RUNNING"}}, "  status ● RUNNING\n", ""},
      {"an empty first status prints nothing",
       {{""}, {"building"}, {"active"}},
       "  status ◐ building\n  status ● active\n",
       ""},
      {"not there yet changes nothing", {{std::nullopt}, {"active"}}, "  status ● active\n", ""},
      {"failure keeps the status as received and adds the platform's reason",
       {{"building"}, {"Failed", "", "exit code 1"}},
       "  status ◐ building\n  status ● Failed\n",
       "service \"myapi\" deployment Failed: exit code 1. Run: orvex logs myapi --build"},
      {"crashed without a reason",
       {{"crashed"}},
       "  status ● crashed\n",
       "service \"myapi\" deployment crashed. Run: orvex logs myapi --build"},
      {"error is a failure status",
       {{"error"}},
       "  status ● error\n",
       "service \"myapi\" deployment error. Run: orvex logs myapi --build"},
      {"lookup errors go on; the same text prints once, a new one again",
       {{"", "boom"}, {"", "boom"}, {"", "bang"}, {"building"}, {"", "bang"}, {"active"}},
       "  status error  input: boom\n  status error  input: bang\n  status ◐ building\n"
       "  status error  input: bang\n  status ● active\n",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The fixture is shared by the cases, so the text and the pauses of the last one are cleared.
    // The clock runs on, which does no harm because the limit counts from the start of each wait.
    err.str("");
    clock.sleeps.clear();
    for (const Poll& poll : c.polls) answer(poll);
    Result<sdk::Service> result = wait();
    EXPECT_EQ(err.str(), c.progress);
    if (c.failure.empty()) {
      // Stops here on failure, since the next line reads the service out of the result.
      ASSERT_TRUE(result) << result.error().message();
      EXPECT_EQ(result->Name, "myapi");
    } else {
      ASSERT_FALSE(result);
      EXPECT_EQ(result.error().message(), c.failure);
    }
    // A pause of three seconds after every poll but the last.
    EXPECT_EQ(clock.sleeps,
              std::vector<std::chrono::milliseconds>(c.polls.size() - 1, std::chrono::seconds(3)));
  }
  // Progress goes to standard error alone, which leaves standard output to the command's result.
  EXPECT_EQ(out.str(), "");
}

// Polls at 0, 3, ..., 603 seconds: the first one past the ten-minute limit gives up.
TEST_F(DeployWaitTest, GivesUpAfterTenMinutesNamingTheLastResult) {
  // Poll n comes at 3 × (n - 1) seconds. The 201st is at exactly 600 and still goes on; the 202nd,
  // at 603, is past the limit.
  constexpr int kPolls = 202;
  for (int i = 0; i < kPolls; ++i) answer({"building"});
  Result<sdk::Service> result = wait();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message(),
            "timed out waiting for service \"myapi\" to become active (last result: building). "
            "Run: orvex status myapi");
  // 202 equal results leave a single line.
  EXPECT_EQ(err.str(), "  status ◐ building\n");
  // There is no pause after the poll that gives up: 202 polls, 201 pauses.
  EXPECT_EQ(clock.sleeps.size(), static_cast<size_t>(kPolls - 1));

  // Never found and no error seen: nothing to name.
  for (int i = 0; i < kPolls; ++i) answer({std::nullopt});
  // Begins 603 seconds later on the same clock and still gets its full ten minutes, so it needs
  // 202 answers of its own.
  result = wait();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message(),
            "timed out waiting for service \"myapi\" to become active. Run: orvex status myapi");

  // The last result is the most recent of a status or an error text.
  for (int i = 0; i < kPolls - 1; ++i) answer({"queued"});
  // The 202nd answer, the one at 603 seconds. It replaces "queued" as the last result although 201
  // polls said that.
  answer({"", "gateway down"});
  result = wait();
  ASSERT_FALSE(result);
  EXPECT_NE(result.error().message().find("(last result: input: gateway down)"), std::string::npos)
      << result.error().message();
}

TEST_F(DeployWaitTest, PrintsNothingInJSONModeAndShowsPlatformTextSafelyOnATerminal) {
  // The first poll fails on purpose: JSON mode has to keep lookup errors quiet as well as status
  // lines.
  ctx.jsonOutput = true;
  answer({"", "boom"});
  answer({"building"});
  answer({"active"});
  ASSERT_TRUE(wait());
  EXPECT_EQ(err.str(), "");

  // From here the same fixture acts as a terminal, where the line is redrawn and control
  // characters are made visible.
  ctx.jsonOutput = false;
  ctx.errIsTerminal = true;
  answer({"", "bad\x1b]0;title\x07"});
  answer({"build\x1b[2Jing"});
  answer({"active"});
  ASSERT_TRUE(wait());
  // The open status line is redrawn once a second with the time waited since the start.
  std::string building = "\r  status build\\x1b[2Jing  ";
  // The error at 0 seconds is followed by a whole pause, so the status is first seen at 3 and
  // redrawn at 4, 5 and 6. ESC[K, which clears the rest of the line, is the only escape sequence
  // written; those from the platform appear as text. A status that is not a known one has no
  // symbol.
  EXPECT_EQ(err.str(), "  status error  input: bad\\x1b]0;title\\x07\n  status build\\x1b[2Jing" +
                           building + "4s\x1b[K" + building + "5s\x1b[K" + building +
                           "6s\x1b[K\n  status ● active\n");
}

TEST_F(DeployWaitTest, OnATerminalTheStatusLineStaysAliveWithTheTimeWaited) {
  ctx.errIsTerminal = true;
  // Polls at 0, 3, ..., 63 seconds find it building, the one at 66 fails and the one at 69 finds
  // it active.
  for (int i = 0; i < 22; ++i) answer({"building"});
  answer({"", "boom"});
  answer({"active"});
  ASSERT_TRUE(wait());
  std::string progress = err.str();
  // rfind with position 0 matches only at the start, so the first redraw has to follow the first
  // line directly.
  EXPECT_EQ(progress.rfind("  status ◐ building\r  status ◐ building  1s\x1b[K", 0), 0u)
      << progress;
  // The time changes its form at one minute: 59s, then 1m00s with the seconds padded to two
  // digits.
  EXPECT_NE(progress.find("\r  status ◐ building  59s\x1b[K\r  status ◐ building  1m00s\x1b[K"),
            std::string::npos)
      << progress;
  // A line of another kind ends the open one first; the last line ends with the wait.
  EXPECT_NE(progress.find("  1m06s\x1b[K\n  status error  input: boom\n  status ● active\n"),
            std::string::npos)
      << progress;
  EXPECT_TRUE(progress.ends_with("  status ● active\n")) << progress;
  // One-second steps while a line is open, the whole pause after the error line.
  EXPECT_EQ(clock.sleeps.size(), 22u * 3 + 1);
  // The error line is not one that is redrawn, so the pause after it is not split into seconds.
  EXPECT_EQ(clock.sleeps.back(), std::chrono::seconds(3));
}

// A terminal that cannot move the cursor (TERM dumb or unset) gets what a pipe gets: a
// line per change, nothing redrawn, the pause whole.
TEST_F(DeployWaitTest, ADumbTerminalGetsOneLinePerChange) {
  ctx.errIsTerminal = true;
  ctx.dumbTerminal = true;
  for (int i = 0; i < 3; ++i) answer({"building"});
  answer({"active"});
  ASSERT_TRUE(wait());
  EXPECT_EQ(err.str(), "  status ◐ building\n  status ● active\n");
  // Redrawing would have split these pauses into nine of one second.
  EXPECT_EQ(clock.sleeps, std::vector<std::chrono::milliseconds>(3, std::chrono::seconds(3)));
}

// ---- the commands

class DeployCommandTest : public testsupport::InProcessTest {
 protected:
  // The pre-run hook's check of the configured context, then the lookup of the name.
  void lookup(std::vector<sys::Json> existing) {
    // The project `web` is listed so that cases with --project web pass the check.
    platform->respond("listProjects",
                      {{"projectList", {{"nodes", {{{"id", "p1"}, {"slug", "web"}}}}}}});
    platform->respond("listServices", serviceList(std::move(existing)));
  }
  // The reply carries ports, from which the create output takes its Endpoint line. The JSON test
  // expects exactly these five fields, so a change here changes that test too.
  void created(const std::string& name, const std::string& status = "building") {
    platform->respond("createService", {{"serviceCreate",
                                         {{"serviceId", "svc_" + name},
                                          {"name", name},
                                          {"status", status},
                                          {"repo", name},
                                          {"ports", serviceNode(name, status)["ports"]}}}});
  }
  // Unlike the create reply this one has no ports, which is why the output of an update shows no
  // Endpoint line.
  void updated(const std::string& name, const std::string& status = "building") {
    platform->respond(
        "updateService",
        {{"serviceUpdate", {{"serviceId", "svc_" + name}, {"name", name}, {"status", status}}}});
  }

  // A command line and the input its request sends, as sent (keys in order).
  struct Case {
    const char* label;
    std::vector<std::string> args;
    std::string input;
  };
  // Runs each case against a platform where myapi exists or not, and compares the input of
  // its one create or update request.
  void expectInputs(const std::vector<Case>& cases, bool exists) {
    // Whether the name is already listed decides the request, not the command's name: deploy also
    // updates when the service exists.
    const std::string operation = exists ? "updateService" : "createService";
    for (const Case& c : cases) {
      SCOPED_TRACE(c.label);
      // With a new platform for each case, the requests counted below belong to that case alone.
      platform = std::make_shared<testsupport::FakeGraphQL>();
      // When myapi should not exist another service is listed, so the lookup has to compare names.
      lookup({serviceNode(exists ? "myapi" : "other", "active")});
      if (exists) {
        updated("myapi");
      } else {
        created("myapi");
      }
      InProcessResult r = run(c.args);
      ASSERT_EQ(r.status, 0) << r.err;
      std::vector<sys::Json> sent = platform->sent(operation);
      // Has to stop the test, as sent[0] below needs an element.
      ASSERT_EQ(sent.size(), 1u);
      // Compared as text, so the order of the keys counts, and so does the difference between a
      // field left out and one sent as 0.
      EXPECT_EQ(sent[0]["variables"]["input"].dump(), c.input);
    }
  }
};

TEST_F(DeployCommandTest, CreateSendsOnlyWhatTheCommandLineGives) {
  // The quotes belong to the file's syntax and are not sent: B arrives as two words. The last case
  // also passes --env A=3, which wins over A=1 from the file without adding a second A.
  std::string envFile = work.write("a.env", "A=1\nB=\"two words\"\n").string();
  // Some flags change shape on the way: --port becomes a list with one public http port, --region
  // a list with one name, and -w the field workspaceSlug. --vcpu stays text, "0.5", while the
  // destroy timeout is a number.
  expectInputs(
      {
          {"bare name: the repository is the name; no defaults are sent",
           {"deploy", "myapi"},
           R"({"name":"myapi","source":"repo","repo":"myapi"})"},
          {"an empty --repo is the name too",
           {"deploy", "myapi", "--repo", ""},
           R"({"name":"myapi","source":"repo","repo":"myapi"})"},
          {"an image leaves host and branch out",
           {"deploy", "myapi", "--image", "nginx:latest", "--host", "github", "--branch", "dev"},
           R"({"name":"myapi","source":"image","image":"nginx:latest"})"},
          {"an explicit port 0 is one port; a destroy timeout of 0 is left out",
           {"deploy", "myapi", "--port", "0", "--destroy-timeout-seconds", "0"},
           R"({"name":"myapi","source":"repo","repo":"myapi","ports":[{"name":"http","port":0,)"
           R"("protocol":"http","visibility":"public"}]})"},
          {"every flag, in the record's order",
           {"deploy",
            "myapi",
            "-r",
            "org/app",
            "--host",
            "github",
            "--branch",
            "dev",
            "--region",
            "us-east-1",
            "--memory",
            "512Mi",
            "--vcpu",
            "0.5",
            "--build-command",
            "make",
            "--start-command",
            "./run",
            "--root-dir",
            "svc",
            "--publish-dir",
            "dist",
            "--dockerfile",
            "D.prod",
            "--buildpack",
            "dockerfile",
            "-p",
            "8080",
            "--destroy-timeout-seconds",
            "3600",
            "--env-file",
            envFile,
            "--env",
            "A=3",
            "-w",
            "team",
            "--project",
            "web"},
           R"({"name":"myapi","source":"repo","repo":"org/app","host":"github","branch":"dev",)"
           R"("project":"web","workspaceSlug":"team","buildPack":"dockerfile","ports":[{"name":)"
           R"("http","port":8080,"protocol":"http","visibility":"public"}],"envVars":[{"key":"A",)"
           R"("value":"3"},{"key":"B","value":"two words"}],"memory":"512Mi","vcpus":"0.5",)"
           R"("buildCommand":"make","startCommand":"./run","publishDirectory":"dist",)"
           R"("rootDirectory":"svc","dockerfilePath":"D.prod","regions":["us-east-1"],)"
           R"("destroyTimeoutSeconds":3600})"},
      },
      false);
}

TEST_F(DeployCommandTest, UpdateSendsTheGivenSettingsEvenAsZero) {
  // The rules differ from those of a create. The repository does not default to the name, so a
  // deploy with settings alone sends no source. Host and branch go along with an image, and a
  // timeout of 0 is a value to send. An --env without "=" is left out, so K=v is the only variable
  // sent.
  expectInputs(
      {
          {"redeploy alone only names the service", {"redeploy", "myapi"}, R"({"name":"myapi"})"},
          {"with a configured scope",
           {"redeploy", "myapi", "-w", "team", "--project", "web"},
           R"({"name":"myapi","project":"web","workspaceSlug":"team"})"},
          {"deploy of an existing name is an update",
           {"deploy", "myapi", "--repo", "myrepo"},
           R"({"name":"myapi","source":"repo","repo":"myrepo"})"},
          {"an image does not hold back host and branch; no region on update",
           {"deploy", "myapi", "--image", "nginx:latest", "--host", "github", "--branch", "dev",
            "--region", "us-east-1"},
           R"({"name":"myapi","source":"image","image":"nginx:latest","host":"github",)"
           R"("branch":"dev"})"},
          {"both sources: repo wins",
           {"deploy", "myapi", "--image", "nginx", "--repo", "r"},
           R"({"name":"myapi","source":"repo","image":"nginx","repo":"r"})"},
          {"empty values are not sent, but an empty image still switches the source",
           {"redeploy", "myapi", "--memory", "", "--image", ""},
           R"({"name":"myapi","source":"image"})"},
          {"a destroy timeout of 0 is sent; env vars",
           {"redeploy", "myapi", "--destroy-timeout-seconds", "0", "--env", "K=v", "--env", "bad"},
           R"({"name":"myapi","envVars":[{"key":"K","value":"v"}],"destroyTimeoutSeconds":0})"},
          {"settings and an explicit port",
           {"deploy", "myapi", "--memory", "1Gi", "--vcpu", "1", "--buildpack", "static",
            "--publish-dir", "out", "--port", "0"},
           R"({"name":"myapi","buildPack":"static","memory":"1Gi","vcpus":"1","ports":[{"name":)"
           R"("http","port":0,"protocol":"http","visibility":"public"}],"publishDirectory":"out"})"},
      },
      true);
}

TEST_F(DeployCommandTest, HumanOutputOfCreateAndUpdate) {
  lookup({});
  created("myapi");
  InProcessResult r = run({"deploy", "myapi"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The status and the endpoint come from the create reply, as the lookup listed nothing.
  EXPECT_EQ(r.out,
            "\n  ✓ Service created: myapi\n"
            "  Status          ◐ building\n"
            "  Endpoint        https://myapi.orvex.app\n\n");
  EXPECT_EQ(r.err, "  ▸ workspace=default\n");

  // redeploy needs the service to be listed, so the second run gets a lookup that finds it.
  lookup({serviceNode("myapi", "active")});
  updated("myapi", "queued");
  r = run({"redeploy", "myapi"});
  ASSERT_EQ(r.status, 0) << r.err;
  // A queued service has an open circle where a building one has a half-filled one.
  EXPECT_EQ(r.out, "\n  ✓ Service updated: myapi\n  Status          ○ queued\n\n");
}

TEST_F(DeployCommandTest, WaitPrintsProgressThenTheActiveService) {
  lookup({});
  created("myapi");
  sys::Json active = serviceNode("myapi", "active");
  // The create reply has no custom domain, so the first block shows the generated address. The
  // service found by the wait has one, and its final Endpoint line prefers it to the port's public
  // endpoint.
  active["customDomain"] = "api.example.com";
  // The second answer for listServices: the first serves the lookup of the name, this one the only
  // poll of the wait.
  platform->respond("listServices", serviceList({active}));
  InProcessResult r = run({"deploy", "myapi", "--wait"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "\n  ✓ Service created: myapi\n"
            "  Status          ◐ building\n"
            "  Endpoint        https://myapi.orvex.app\n"
            "  ✓ Service active: myapi\n"
            "  Endpoint        https://api.example.com\n\n");
  EXPECT_EQ(r.err, "  ▸ workspace=default\n  status ● active\n");

  lookup({serviceNode("myapi", "active")});
  updated("myapi");
  // An update that was accepted can still fail to deploy, and then the run ends with status 1.
  platform->respond("listServices", serviceList({serviceNode("myapi", "failed", "exit code 1")}));
  r = run({"redeploy", "myapi", "--wait"});
  EXPECT_EQ(r.status, 1);
  // What was printed before the wait stays. The blank line that closes a successful run is
  // missing, because it comes only after the wait.
  EXPECT_EQ(r.out, "\n  ✓ Service updated: myapi\n  Status          ◐ building\n");
  EXPECT_EQ(
      r.err,
      "  ▸ workspace=default\n  status ● failed\n"
      "  ✕ service \"myapi\" deployment failed: exit code 1. Run: orvex logs myapi --build\n");
}

TEST_F(DeployCommandTest, JSONModePrintsOneDocument) {
  lookup({});
  created("x");
  platform->respond("listServices", serviceList({serviceNode("x", "active")}));
  InProcessResult r = run({"--json", "deploy", "x", "--wait"});
  ASSERT_EQ(r.status, 0) << r.err;
  // JSON mode drops the workspace line as well as the progress of the wait.
  EXPECT_EQ(r.err, "");
  sys::Json doc = sys::parseJSON(r.out);
  EXPECT_EQ(doc["name"], "x");
  EXPECT_EQ(doc["status"], "active");
  // The fake's answer does not have this field, so finding it shows that the document is written
  // from the record and not passed on from the reply.
  EXPECT_TRUE(doc.contains("teardownOverlapSeconds"));  // the whole Service record

  lookup({});
  created("x");
  r = run({"--json", "deploy", "x"});
  ASSERT_EQ(r.status, 0) << r.err;
  doc = sys::parseJSON(r.out);
  std::vector<std::string> keys;
  for (const auto& [key, value] : doc.items()) keys.push_back(key);
  // Without --wait the document is the create reply, in the order of its fields.
  EXPECT_EQ(keys, (std::vector<std::string>{"serviceId", "name", "status", "repo", "ports"}));

  lookup({serviceNode("x", "active")});
  updated("x");
  r = run({"--json", "redeploy", "x"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Compared to the byte: two spaces of indent, one newline at the end, and no repo or ports,
  // which the update reply did not have.
  EXPECT_EQ(r.out,
            "{\n  \"serviceId\": \"svc_x\",\n  \"name\": \"x\",\n  \"status\": \"building\"\n}\n");
}

TEST_F(DeployCommandTest, FailuresEndTheRunWithTheirText) {
  lookup({});
  // redeploy does not create a missing service. The quote in the name is escaped, so the message
  // shows where the name ends.
  InProcessResult r = run({"redeploy", "my\"api"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "  ▸ workspace=default\n  ✕ Service \"my\\\"api\" not found\n");

  lookup({});
  platform->respondError("createService", "repository \"myapi\" not found");
  r = run({"deploy", "myapi", "--json"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  // In JSON mode the failure is one object on standard error, and standard output stays empty. The
  // newline that ends the platform's text is kept inside the string as \n.
  EXPECT_EQ(r.err, "{\"error\":\"input: repository \\\"myapi\\\" not found\\n\"}\n");

  // A failure that echoes the request does not show the variable values sent with it.
  lookup({});
  platform->respondError("createService", "bad env DB_PASSWORD=hunter22secret");
  r = run({"deploy", "myapi", "--env", "DB_PASSWORD=hunter22secret"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.find("hunter22secret"), std::string::npos) << r.err;
  // Only the value is masked. The name and the text around it stay, so the user can still tell
  // which variable was refused.
  EXPECT_NE(r.err.find("bad env DB_PASSWORD=***"), std::string::npos) << r.err;

  // A lookup that fails ends the run before anything is sent.
  platform->respond("listProjects", {{"projectList", {{"nodes", sys::Json::array()}}}});
  platform->respondError("listServices", "lookup broke");
  r = run({"deploy", "myapi"});
  EXPECT_EQ(r.status, 1);
  // Ends with two newlines: one belongs to the platform's text, the other ends the message.
  EXPECT_EQ(r.err, "  ▸ workspace=default\n  ✕ input: lookup broke\n\n");

  // An env file that cannot be read ends the run before any service request.
  size_t requests = platform->sent().size();
  // The platform has been kept since the start of the test, so its requests add up and are
  // compared with the count taken just before.
  platform->respond("listProjects", {{"projectList", {{"nodes", sys::Json::array()}}}});
  r = run({"deploy", "myapi", "--env-file", "missing.env"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "  ▸ workspace=default\n  ✕ cannot read env file missing.env: No such file or "
            "directory\n");
  EXPECT_EQ(platform->sent().size(), requests + 1);  // the context check only

  // Deploy-only flags are unknown to redeploy; a wrong count shows the help.
  r = run({"redeploy", "myapi", "--repo", "x"});
  // An unknown flag is reported on standard error, while a wrong number of arguments puts the help
  // on standard output. Both end with status 1.
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("unknown flag: --repo"), std::string::npos) << r.err;
  r = run({"deploy", "a", "b"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("deploy <name> [flags]"), std::string::npos) << r.out;
  // Unchanged since the env file case: a command line that cannot be used ends the run before even
  // the context check is sent.
  EXPECT_EQ(platform->sent().size(), requests + 1);
}

// The flags as help lists them: the command's own, then the shared ones in their order.
TEST(DeployFlagsTest, DeclaredInOrder) {
  auto names = [](const cli::Command& command) {
    std::vector<std::string> names;
    for (const cli::Flag* f : command.localFlags()) names.push_back(f->name);
    return names;
  };
  // Both commands get these in this order, so a change to the shared flags moves the help of
  // deploy and of redeploy.
  const std::vector<std::string> shared = {"memory",
                                           "vcpu",
                                           "env",
                                           "env-file",
                                           "build-command",
                                           "start-command",
                                           "root-dir",
                                           "publish-dir",
                                           "dockerfile",
                                           "buildpack",
                                           "destroy-timeout-seconds"};
  std::vector<std::string> deploy = {"repo", "port", "host", "branch", "region", "image", "wait"};
  deploy.insert(deploy.end(), shared.begin(), shared.end());
  // Help comes last, after the shared flags, though neither group declares it.
  deploy.push_back("help");
  EXPECT_EQ(names(*newDeployCommand()), deploy);
  std::vector<std::string> redeploy = {"image", "wait"};
  redeploy.insert(redeploy.end(), shared.begin(), shared.end());
  redeploy.push_back("help");
  EXPECT_EQ(names(*newRedeployCommand()), redeploy);

  // A command that already has one of them keeps its own.
  cli::Command command;
  // Has the name of a shared flag but another kind, so the kind shows below which of the two was
  // kept.
  command.flags().addBool("env", 'e', false, "Show environment variables");
  addServiceFlags(command);
  EXPECT_EQ(command.flags().lookup("env")->kind, cli::FlagKind::Bool);
  // One flag was there and ten of the eleven shared ones were added, which makes eleven again. A
  // second `env` would make it twelve.
  EXPECT_EQ(command.flags().all().size(), shared.size());
}

}  // namespace
}  // namespace orvex::cmd
