// `orvex repo` in-process against a fake platform: what create and token send and print, the
// context check before create, and the group's help.
#include <gtest/gtest.h>

#include "support/in_process.h"

namespace orvex::testsupport {
namespace {

using RepoCommandsTest = InProcessTest;

const sys::Json kCreated = {{"repoCreate",
                             {{"name", "myapp"},
                              {"gitRemote", "https://x:tok_123@git.orvex.cloud/team/myapp.git"},
                              {"expiresAt", "2025-03-11T12:00:00Z"},
                              {"message", "Repository created"}}}};

sys::Json projects(std::initializer_list<const char*> slugs) {
  sys::Json nodes = sys::Json::array();
  for (const char* slug : slugs) nodes.push_back({{"id", slug}, {"name", slug}, {"slug", slug}});
  return {{"projectList", {{"nodes", nodes}}}};
}

TEST_F(RepoCommandsTest, CreateChecksTheContextThenSendsTheConfiguredScope) {
  platform->respondTo("listProjects", {{"ws", "team"}}, projects({"backend"}));
  platform->respondTo(
      "createRepo",
      {{"input",
        {{"name", "myapp"}, {"host", "orvex"}, {"project", "backend"}, {"workspaceSlug", "team"}}}},
      kCreated);
  InProcessResult r = run({"repo", "create", "myapp", "-w", "team", "--project", "backend"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "  ▸ workspace=team  project=backend  (workspace flag, project flag)\n");
  EXPECT_EQ(r.out,
            "\n"
            "  ✓ Repository created: myapp\n"
            "  Remote          https://x:tok_123@git.orvex.cloud/team/myapp.git\n"
            "\n"
            "  Push your code:\n"
            "  git remote add orvex https://x:tok_123@git.orvex.cloud/team/myapp.git\n"
            "  git push orvex main\n"
            "\n");

  // An empty host and no configured project leave their keys out; JSON prints the record.
  platform->respond("listProjects", projects({}));
  platform->respondTo("createRepo", {{"input", {{"name", "myapp"}, {"description", "My app"}}}},
                      kCreated);
  r = run({"repos", "create", "myapp", "--host", "", "--description", "My app", "--json"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, sys::encodeJSON(kCreated["repoCreate"], 2) + "\n");
}

TEST_F(RepoCommandsTest, CreateStopsOnAnUnusableContextAndPassesPlatformErrorsOn) {
  platform->respond("listProjects", projects({"web"}));
  InProcessResult r = run({"repo", "create", "myapp", "--project", "nope"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("✕ configured project \"nope\" was not found in workspace \"default\""),
            std::string::npos)
      << r.err;
  EXPECT_EQ(platform->sent("createRepo").size(), 0u);

  platform->respond("listProjects", projects({}));
  platform->respondError("createRepo", "GitHub OAuth is not connected");
  r = run({"repo", "create", "myapi", "--host", "github"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "  ▸ workspace=default\n  ✕ input: GitHub OAuth is not connected\n\n");
  EXPECT_EQ(platform->sent("createRepo")[0]["variables"]["input"]["host"], "github");
}

TEST_F(RepoCommandsTest, TokenPrintsTheFreshRemote) {
  sys::Json token = {{"repoGetToken",
                      {{"gitRemote", "https://x:tok_456@git.orvex.cloud/team/myapp.git"},
                       {"expiresAt", "not a time"}}}};
  platform->respondTo("getRepoToken", {{"input", {{"name", "myapp"}, {"host", "orvex"}}}}, token);
  InProcessResult r = run({"repo", "token", "myapp"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "  ▸ workspace=default\n");  // a hint, no context check
  EXPECT_EQ(r.out,
            "\n"
            "  Remote          https://x:tok_456@git.orvex.cloud/team/myapp.git\n"
            "  Expires         not a time\n"
            "\n");

  platform->respondTo("getRepoToken",
                      {{"input", {{"name", "myapp"}, {"host", "github"}, {"workspaceSlug", "t"}}}},
                      token);
  r = run({"repo", "token", "myapp", "--host", "github", "-w", "t", "--json"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.substr(0, 17), "{\n  \"gitRemote\": ") << r.out;
}

TEST_F(RepoCommandsTest, TheGroupAloneShowsItsHelp) {
  InProcessResult r = run({"repo"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_NE(r.out.find("There are three ways to deploy code"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("orvex repo token myapp"), std::string::npos) << r.out;
  EXPECT_TRUE(platform->requests().empty());

  r = run({"repo", "create", "--help"});
  EXPECT_NE(r.out.find("creates a private repo on Orvex's git server (git.orvex.cloud) and"),
            std::string::npos)
      << r.out;
  r = run({"repo", "token"});
  EXPECT_EQ(r.status, 1);  // exactly one name
}

}  // namespace
}  // namespace orvex::testsupport
