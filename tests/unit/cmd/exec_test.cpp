// `orvex exec` in-process: the command sent, the remote output passed on byte for byte, and
// the remote exit code as the run's status.
#include <gtest/gtest.h>

#include "cmd/exec.h"
#include "support/in_process.h"

namespace orvex::testsupport {
namespace {

class ExecCommandTest : public InProcessTest {
 protected:
  void contextChecked() {
    platform->respond("listProjects", {{"projectList", {{"nodes", {{{"slug", "web"}}}}}}});
  }
  void answer(std::int64_t code, const std::string& out, const std::string& err) {
    platform->respond("execService",
                      {{"serviceExec", {{"exitCode", code}, {"stdout", out}, {"stderr", err}}}});
  }
};

TEST_F(ExecCommandTest, PassesTheRemoteOutputAndExitCodeOn) {
  struct Case {
    const char* label;
    std::int64_t code;
    std::string out, err;
  };
  const Case cases[] = {
      {"no line end added", 0, "a\x1b[31mb", "warn: \x07"},
      {"failure, no output", 1, "", ""},
      {"only standard error", 0, "", "x"},
      {"not found", 127, "", "sh: 1: nope: not found\n"},
  };
  terminal = true;  // the remote command's bytes, even on a terminal
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    contextChecked();
    answer(c.code, c.out, c.err);
    InProcessResult r = run({"exec", "myapi", "--", "sh", "-c", "echo a b"});
    EXPECT_EQ(r.status, c.code);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, "  ▸ workspace=default\n" + c.err);
  }
  // The words are joined by single blanks: the quoting of "echo a b" is gone.
  EXPECT_EQ(platform->sent("execService")[0]["variables"],
            sys::parseJSON(R"({"serviceId": null, "name": "myapi", "command": "sh -c echo a b",
                               "project": null, "ws": null})"));
}

TEST_F(ExecCommandTest, JSONModePrintsTheResultAndStillExitsWithTheRemoteCode) {
  contextChecked();
  answer(3, "o\n", "e\n");
  InProcessResult r =
      run({"--json", "exec", "myapi", "-w", "team", "--project", "web", "--", "ls", "-la"});
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.out, "{\n  \"exitCode\": 3,\n  \"stdout\": \"o\\n\",\n  \"stderr\": \"e\\n\"\n}\n");
  EXPECT_EQ(r.err, "");
  ASSERT_EQ(platform->sent("execService").size(), 1u);
  EXPECT_EQ(platform->sent("execService")[0]["variables"],
            sys::parseJSON(R"({"serviceId": null, "name": "myapi", "command": "ls -la",
                               "project": "web", "ws": "team"})"));
}

TEST_F(ExecCommandTest, FailuresAndArgumentCount) {
  contextChecked();
  platform->respondError("execService", "service \"myapi\" is not running");
  InProcessResult r = run({"exec", "myapi", "--", "true"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "  ▸ workspace=default\n  ✕ input: service \"myapi\" is not running\n\n");

  r = run({"exec", "myapi"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("requires at least 2 arg(s), only received 1"), std::string::npos) << r.err;
}

// An exit status holds 0 to 255: a code outside that range must not wrap around into success.
TEST(ExitStatusOfTest, CodesOutsideAnExitStatusAreFailures) {
  EXPECT_EQ(cmd::exitStatusOf(0), 0);
  EXPECT_EQ(cmd::exitStatusOf(255), 255);
  EXPECT_EQ(cmd::exitStatusOf(130), 130);
  EXPECT_EQ(cmd::exitStatusOf(256), 1);
  EXPECT_EQ(cmd::exitStatusOf(-1), 1);
  EXPECT_EQ(cmd::exitStatusOf(INT64_MIN), 1);
}

}  // namespace
}  // namespace orvex::testsupport
