// `orvex delete` in-process: the confirmation, what is sent, and the platform's own words.
#include <gtest/gtest.h>

#include "support/in_process.h"

namespace orvex::testsupport {
namespace {

using DeleteCommandTest = InProcessTest;

TEST_F(DeleteCommandTest, DeletesOnlyWhenConfirmed) {
  struct Case {
    const char* label;
    std::vector<std::string> args;
    std::string input;
    bool deletes;
    std::string out;
  };
  // Ends without a newline, as the answer is typed on the same line. With piped input nothing is
  // echoed, so the next output follows the question directly.
  const std::string question = "Delete service myapi? This cannot be undone. [y/N] ";
  const std::string done = "  ✓ Service myapi deleted\n";
  // Blanks around the answer and its case do not matter, but "yes" in full declines. With --yes
  // the question is not printed, and the "n" waiting on the input changes nothing. Declining is no
  // failure: the status is 0 in each case.
  const Case cases[] = {
      {"Y", {"delete", "myapi"}, "Y\n", true, question + done},
      {"blanks around y", {"delete", "myapi"}, " y \n", true, question + done},
      {"yes is no", {"delete", "myapi"}, "yes\n", false, question + "  Cancelled\n"},
      {"n", {"delete", "myapi"}, "n\n", false, question + "  Cancelled\n"},
      {"empty line", {"delete", "myapi"}, "\n", false, question + "  Cancelled\n"},
      {"-y", {"delete", "myapi", "-y"}, "", true, done},
      {"--yes", {"delete", "--yes", "myapi"}, "n\n", true, done},
      {"--json",
       {"delete", "myapi", "--json"},
       "",
       true,
       "{\n  \"serviceId\": \"s1\",\n  \"name\": \"myapi\",\n  \"message\": \"Service myapi "
       "deleted\"\n}\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    platform->respond("listProjects", {{"projectList", {{"nodes", {}}}}});
    // An answer is prepared just for the cases that should delete. Scope that was not configured
    // is sent as null.
    if (c.deletes)
      platform->respondTo(
          "deleteService",
          {{"name", "myapi"},
           {"serviceId", nullptr},
           {"project", nullptr},
           {"projectId", nullptr},
           {"ws", nullptr}},
          {{"serviceDelete",
            {{"serviceId", "s1"}, {"name", "myapi"}, {"message", "Service myapi deleted"}}}});
    InProcessResult r = run(c.args, c.input);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.out);
    // Output alone could look right while a request still went out, so the requests are counted
    // too.
    EXPECT_EQ(platform->sent("deleteService").size(), c.deletes ? 1u : 0u);
    // A fresh platform keeps one case's requests out of the next one's count.
    platform = std::make_shared<FakeGraphQL>();
  }
}

// A script that forgot -y must not pass as if it had declined: input that ends before an
// answer line fails, and says how to confirm without asking.
TEST_F(DeleteCommandTest, InputEndingBeforeAnAnswerFails) {
  platform->respond("listProjects", {{"projectList", {{"nodes", {}}}}});
  InProcessResult r = run({"delete", "myapi"}, "");
  EXPECT_EQ(r.status, 1);
  // The newline after the question closes its line, so the error does not continue it.
  EXPECT_EQ(r.out, "Delete service myapi? This cannot be undone. [y/N] \n");
  EXPECT_EQ(r.err,
            "  ▸ workspace=default\n  ✕ No answer was read from standard input; pass --yes to "
            "delete without asking\n");
  EXPECT_TRUE(platform->sent("deleteService").empty());
}

TEST_F(DeleteCommandTest, SendsTheConfiguredScopeAndFailsWithThePlatformsText) {
  // `web` has to be in this list: the configured project is checked against it before the command
  // runs.
  platform->respond("listProjects",
                    {{"projectList", {{"nodes", {{{"id", "p"}, {"slug", "web"}}}}}}});
  platform->respondError("deleteService", "service \"myapi\" not found");
  InProcessResult r = run({"delete", "myapi", "-y", "-w", "team", "--project", "web"});
  EXPECT_EQ(r.status, 1);
  // The context line comes first on standard error, so the message is searched for, not compared
  // whole.
  EXPECT_NE(r.err.find("  ✕ input: service \"myapi\" not found\n"), std::string::npos) << r.err;
  sys::Json sent = platform->sent("deleteService")[0]["variables"];
  // --project arrives as `project` and -w as `ws`.
  EXPECT_EQ(sent["project"], "web");
  EXPECT_EQ(sent["ws"], "team");
}

}  // namespace
}  // namespace orvex::testsupport
