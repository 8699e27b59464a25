// Repositories, DNS, custom domains and chat as a process against the emulator, in human and
// JSON form: what the platform received and what the user sees.

#include <gtest/gtest.h>

#include <string>

#include "support/emulator.h"
#include "support/process.h"

namespace orvex::testsupport {
namespace {

using RepoE2ETest = EmulatorTest;

// No workspace is configured, yet the remote has to point into demo. Each step builds on the one
// before: the token is requested for the repository just created, and the last creation fails
// because that name is taken.
TEST_F(RepoE2ETest, CreateAndTokenGiveRemotesThatCarryATokenOfTheWorkspace) {
  ProcessResult r = runOrvex({"repo", "create", "shop", "--description", "The shop"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "  ▸ workspace=default\n");
  sys::Json sent = emulator().requests("createRepo");
  ASSERT_EQ(sent.size(), 1u);
  // The host is sent although no flag names it, while the workspace is absent because none was
  // set.
  EXPECT_EQ(sent[0]["variables"], sys::Json::parse(R"({"input": {"name": "shop", "host": "orvex",
                                           "description": "The shop"}})"));
  EXPECT_EQ(emulator().requests("listProjects").size(), 1u);  // the context check came first
  // The credentials in the remote differ from run to run, so the test looks for the fixed part
  // behind them and takes the rest from the output.
  size_t at = r.out.find("@git.orvex.cloud/demo/shop.git");
  ASSERT_NE(at, std::string::npos) << r.out;
  std::string remote = r.out.substr(r.out.find("https://"), at - r.out.find("https://")) +
                       "@git.orvex.cloud/demo/shop.git";
  // With the remote known, the whole output can be compared, which also proves that both places
  // show the same one.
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

using DNSE2ETest = EmulatorTest;

// Follows one record through its life: added, found in the listing to learn its id, deleted by
// that id, and then gone from the listing.
TEST_F(DNSE2ETest, ZonesAndARecordAddedThenDeleted) {
  ProcessResult r = runOrvex({"dns", "zones"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The table is matched in fragments, so padding further along the row does not matter.
  EXPECT_NE(r.out.find("│ example.com  │ ● active "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("│ staging.dev  │ ◐ pending — NS records not found yet"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("\n  2 zones\n\n"), std::string::npos) << r.out;

  r = runOrvex({"dns", "add", "example.com", "api", "A", "203.0.113.9", "--ttl", "0"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "  ✓ Record added: api A 203.0.113.9\n");
  // A TTL of 0 on the command line means no choice, so null goes out instead of the number. The
  // listing below then shows 300.
  EXPECT_EQ(emulator().requests("addDNSRecord")[0]["variables"]["ttl"], nullptr);

  r = runOrvex({"dns", "records", "example.com", "--json"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Stays null unless the loop finds a match, which the is_object assertion relies on. The record
  // is copied because the parsed list is gone once the loop ends.
  sys::Json added;
  for (const sys::Json& record : sys::Json::parse(r.out)) {
    if (record["name"] == "api") added = record;
  }
  ASSERT_TRUE(added.is_object()) << r.out;
  EXPECT_EQ(added["ttl"], 300);  // the platform's default for no value
  EXPECT_EQ(added["managed"], false);

  // The human output of the add did not show an id, so it comes from the JSON listing.
  r = runOrvex({"dns", "delete", "example.com", added["id"].get<std::string>(), "--json"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "{\n  \"deleted\": true\n}\n");
  r = runOrvex({"dns", "records", "example.com"});
  EXPECT_EQ(r.out.find("203.0.113.9"), std::string::npos) << r.out;

  // The zone listing above shows staging.dev as pending, and a record can be added only to an
  // active zone.
  r = runOrvex({"dns", "add", "staging.dev", "api", "A", "203.0.113.9"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("DNS zone \"staging.dev\" is not active"), std::string::npos) << r.err;
}

TEST_F(DNSE2ETest, DomainOnAServiceAfterTheContextCheck) {
  ProcessResult r = runOrvex({"domain", "add", "api", "api.example.com", "--project", "backend"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string head =
      "\n  ✓ Domain api.example.com added to api\n  Status          ◐ provisioning\n";
  // Only the beginning is compared because a note follows. substr cuts at the end of a short
  // output, so a truncated answer fails the comparison without throwing.
  EXPECT_EQ(r.out.substr(0, head.size()), head) << r.out;
  EXPECT_NE(r.out.find("  Note            "), std::string::npos) << r.out;

  r = runOrvex({"domain", "remove", "api", "--project", "backend", "--json"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The command names just the service, so the domain in the message comes from what the earlier
  // add attached to it.
  EXPECT_EQ(sys::Json::parse(r.out)["message"], "Custom domain api.example.com removed from api");

  r = runOrvex({"domain", "remove", "api", "--project", "nope"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("configured project \"nope\" was not found"), std::string::npos) << r.err;
  // The count is still 1, from the successful removal. The run with the unknown project was
  // stopped by the context check before it could send a second one.
  EXPECT_EQ(emulator().requests("removeDomain").size(), 1u);
}

using ChatE2ETest = EmulatorTest;

TEST_F(ChatE2ETest, SendThenReadPageByPage) {
  ProcessResult r = runOrvex(
      {"chat", "send", "Deployed api\nall green", "-w", "demo", "--channel", "backend", "--json"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  sys::Json sent = sys::Json::parse(r.out);
  std::int64_t seq = sent["seq"].get<std::int64_t>();
  // At least one older message must exist: the cursor below is seq - 1, and the paging part needs
  // messages 1 and 2.
  ASSERT_GT(seq, 1);

  // The cursor is exclusive: reading starts after it. If the new message got seq 5, cursor 4
  // returns message 5 and nothing older.
  r = runOrvex(
      {"chat", "read", "-w", "demo", "--channel", "backend", "--cursor", std::to_string(seq - 1)});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "  ▸ workspace=demo  (workspace flag)\n");
  // The 14 characters are a newline, two spaces, the nine of "Demo User" and two more spaces.
  EXPECT_EQ(r.out.substr(0, 14), "\n  Demo User  ") << r.out;
  // Only the first line of a message is indented; a line break inside the text is printed as it
  // was sent.
  EXPECT_NE(r.out.find("\n  Deployed api\nall green\n\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("More messages"), std::string::npos) << r.out;

  // One message at a time: the hint names the cursor of the next page.
  r = runOrvex({"chat", "read", "-w", "demo", "--channel", "backend", "--limit", "1"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Reading starts at the oldest message, so a page of one ends at seq 1, and that number is the
  // next cursor.
  EXPECT_NE(r.out.find("  More messages available — use --cursor 1\n"), std::string::npos) << r.out;
  r = runOrvex({"chat", "read", "-w", "demo", "--channel", "backend", "--cursor", "1", "--limit",
                "1", "--json"});
  sys::Json next = sys::Json::parse(r.out);
  ASSERT_EQ(next["messages"].size(), 1u);
  EXPECT_EQ(next["messages"][0]["seq"], 2);
  // Cursor 1 with a limit of 1 gives message 2, and the next cursor is the seq of the last message
  // on the page.
  EXPECT_EQ(next["nextCursor"], 2);

  r = runOrvex({"chat", "read"});
  EXPECT_EQ(r.exitCode, 1);
  // Unlike the project commands, chat does not accept the default workspace. The hint line is
  // still printed before the refusal.
  EXPECT_EQ(r.err,
            "  ▸ workspace=default\n  ✕ Workspace required — set in config or use --workspace\n");
}

}  // namespace
}  // namespace orvex::testsupport
