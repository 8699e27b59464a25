// The project commands run in-process against a fake platform: what each sends, prints and
// returns, in human and JSON form.
#include <gtest/gtest.h>

#include "support/in_process.h"

namespace orvex::testsupport {
namespace {

using ProjectCommandsTest = InProcessTest;

sys::Json projectList(std::initializer_list<std::pair<const char*, const char*>> projects) {
  sys::Json nodes = sys::Json::array();
  for (auto [name, slug] : projects)
    nodes.push_back({{"id", slug}, {"name", name}, {"slug", slug}});
  return {{"projectList", {{"nodes", nodes}}}};
}

TEST_F(ProjectCommandsTest, ListShowsATableFooterAndSubcommands) {
  platform->respondTo("listProjects", {{"ws", "team"}},
                      projectList({{"Web", "web"}, {"API", "api"}}));
  InProcessResult r = run({"project", "-w", "team"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "  ▸ workspace=team  (workspace flag)\n");
  EXPECT_NE(r.out.find("│ Web"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("│ API"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  2 projects\n\n  Commands\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("    orvex project delete my-project\n"), std::string::npos) << r.out;
}

TEST_F(ProjectCommandsTest, ListForms) {
  struct Case {
    const char* label;
    std::vector<std::string> args;
    sys::Json answer;
    std::string out;  // expected start of standard output
  };
  const Case cases[] = {
      {"empty", {"project"}, projectList({}), "  No projects\n\n  Commands\n"},
      {"json",
       {"project", "--json"},
       projectList({{"Web", "web"}}),
       "[\n  {\n    \"id\": \"web\",\n    \"name\": \"Web\",\n    \"slug\": \"web\","},
      {"json empty", {"projects", "--json"}, projectList({}), "[]\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    platform->respond("listProjects", c.answer);
    InProcessResult r = run(c.args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, c.out.size()), c.out) << r.out;
  }
}

TEST_F(ProjectCommandsTest, FailuresEndTheRunWithTheirText) {
  platform->respondError("listProjects", "workspace \"x\" not found");
  InProcessResult r = run({"project", "-w", "x"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "  ▸ workspace=x  (workspace flag)\n  ✕ input: workspace \"x\" not found\n\n");

  platform->respondError("createProject", "slug taken");
  r = run({"project", "create", "Web", "--json"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "{\"error\":\"input: slug taken\\n\"}\n");

  env.vars.erase("ORVEX_API_KEY");
  r = run({"project", "create", "Web"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "  ▸ workspace=default\n  ✕ Not authenticated. Run: orvex login\n");
}

TEST_F(ProjectCommandsTest, CreateSendsTheWorkspaceOnlyWhenConfigured) {
  sys::Json created = {
      {"projectCreate", {{"id", "p1"}, {"name", "Billing API"}, {"slug", "billing-api"}}}};
  platform->respondTo("createProject", {{"input", {{"name", "Billing API"}}}}, created);
  InProcessResult r = run({"project", "create", "Billing API"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "  ✓ Project created: Billing API (billing-api)\n");

  home.write(".config/orvex/config", R"({"workspace": "team"})");
  platform->respondTo("createProject",
                      {{"input", {{"name", "Billing API"}, {"workspaceSlug", "team"}}}}, created);
  r = run({"project", "create", "Billing API", "--json"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(sys::parseJSON(r.out)["slug"], "billing-api");
  EXPECT_EQ(r.err, "");
}

TEST_F(ProjectCommandsTest, DeleteConfirmsUnlessToldNotTo) {
  struct Case {
    const char* label;
    std::vector<std::string> args;
    std::string input;
    bool deletes;
    std::string out;
  };
  const std::string question = "Delete project web and all its services? [y/N] ";
  const Case cases[] = {
      {"yes", {"project", "delete", "web"}, "y\n", true, question + "  ✓ Project web deleted\n"},
      {"yes without line feed",
       {"project", "delete", "web"},
       "y",
       true,
       question + "  ✓ Project web deleted\n"},
      {"no", {"project", "delete", "web"}, "n\n", false, question + "  Cancelled\n"},
      {"word yes is no", {"project", "delete", "web"}, "yes\n", false, question + "  Cancelled\n"},
      {"-y", {"project", "delete", "web", "-y"}, "", true, "  ✓ Project web deleted\n"},
      {"--json",
       {"project", "delete", "web", "--json"},
       "",
       true,
       "{\n  \"deleted\": true,\n  \"slug\": \"web\"\n}\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    if (c.deletes)
      platform->respondTo("deleteProject", {{"slug", "web"}, {"ws", nullptr}},
                          {{"projectDelete", true}});
    size_t before = platform->requests().size();
    InProcessResult r = run(c.args, c.input);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(platform->requests().size() - before, c.deletes ? 1u : 0u);
  }
  // Input that ends before an answer line is no answer: the run fails, deleting nothing.
  size_t before = platform->requests().size();
  InProcessResult r = run({"project", "delete", "web"}, "");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, question + "\n");
  EXPECT_EQ(r.err,
            "  ▸ workspace=default\n  ✕ No answer was read from standard input; pass --yes to "
            "delete without asking\n");
  EXPECT_EQ(platform->requests().size(), before);
}

}  // namespace
}  // namespace orvex::testsupport

namespace orvex::testsupport {
namespace {

// A name chosen by another member of the workspace must not act on this user's terminal; a
// pipe or a JSON consumer gets it byte for byte.
TEST_F(ProjectCommandsTest, PlatformTextReachesATerminalWithItsControlsVisible) {
  const std::string evil = "x\x1b]52;c;ZXZpbA==\x07\x1b[2J\x1b[Hevil";
  const std::string shown = "x\\x1b]52;c;ZXZpbA==\\x07\\x1b[2J\\x1b[Hevil";
  platform->respond("listProjects", projectList({{evil.c_str(), "s"}}));
  platform->respond("listProjects", projectList({{evil.c_str(), "s"}}));
  platform->respondError("createProject", evil);
  platform->respond("createProject", {{"projectCreate", {{"name", evil}, {"slug", "s"}}}});
  env.vars["ORVEX_WORKSPACE"] = evil;

  InProcessResult piped = run({"project", "--json"});
  EXPECT_EQ(sys::parseJSON(piped.out)[0]["name"], evil);

  terminal = true;
  InProcessResult listed = run({"project"});
  EXPECT_NE(listed.out.find(shown), std::string::npos) << listed.out;
  EXPECT_EQ(listed.out.find('\x07'), std::string::npos);
  EXPECT_EQ(listed.err.find('\x07'), std::string::npos) << listed.err;  // the hint line
  InProcessResult failed = run({"project", "create", "p"});
  EXPECT_NE(failed.err.find("  ✕ input: " + shown), std::string::npos) << failed.err;
  InProcessResult created = run({"project", "create", "p"});
  EXPECT_EQ(created.out, "  ✓ Project created: " + shown + " (s)\n");
}

}  // namespace
}  // namespace orvex::testsupport
