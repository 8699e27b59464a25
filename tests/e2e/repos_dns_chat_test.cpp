// Repositories, DNS, custom domains and chat as a process against the emulator, in human and
// JSON form: what the platform received and what the user sees.

#include <gtest/gtest.h>

#include <string>

#include "support/emulator.h"
#include "support/process.h"

namespace orvex::testsupport {
namespace {

using RepoE2ETest = EmulatorTest;

TEST_F(RepoE2ETest, CreateAndTokenGiveRemotesThatCarryATokenOfTheWorkspace) {
  ProcessResult r = runOrvex({"repo", "create", "shop", "--description", "The shop"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "  ▸ workspace=default\n");
  sys::Json sent = emulator().requests("createRepo");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]["variables"], sys::Json::parse(R"({"input": {"name": "shop", "host": "orvex",
                                           "description": "The shop"}})"));
  EXPECT_EQ(emulator().requests("listProjects").size(), 1u);  // the context check came first
  size_t at = r.out.find("@git.orvex.cloud/demo/shop.git");
  ASSERT_NE(at, std::string::npos) << r.out;
  std::string remote = r.out.substr(r.out.find("https://"), at - r.out.find("https://")) +
                       "@git.orvex.cloud/demo/shop.git";
  EXPECT_EQ(r.out, "\n  ✓ Repository created: shop\n  Remote          " + remote +
                       "\n\n  Push your code:\n  git remote add orvex " + remote +
                       "\n  git push orvex main\n\n");

  r = runOrvex({"repo", "token", "shop", "--json"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  sys::Json token = sys::Json::parse(r.out);
  EXPECT_EQ(token.begin().key(), "gitRemote");
  EXPECT_NE(token["gitRemote"].get<std::string>(), remote);  // a fresh token
  EXPECT_NE(token["gitRemote"].get<std::string>().find("/demo/shop.git"), std::string::npos);

  r = runOrvex({"repo", "create", "shop"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("repository \"shop\" already exists"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace orvex::testsupport
