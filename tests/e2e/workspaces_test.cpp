// Workspaces, members and invites as a process against the emulator: the whole lifecycle of a
// workspace by two users, the requests each command makes, and what the platform refuses.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/emulator.h"
#include "support/process.h"

namespace orvex::testsupport {
namespace {

// runOrvex applies these settings last, so the key replaces the emulator's default one and the
// command runs as that user.
const Env kBob = {{"ORVEX_API_KEY", "orx_test_bob_2b6d8f0a4c1e3a57"}};
const Env kAlice = {{"ORVEX_API_KEY", "orx_test_alice_9c3e5b7a1d2f4e68"}};

class WorkspacesTest : public EmulatorTest {
 protected:
  // Looks in the emulator's own state instead of asking a command, so the answer does not depend
  // on which user could see the workspace.
  bool workspaceExists(const std::string& slug) const {
    sys::Json state = emulator().state();
    for (const sys::Json& w : state["workspaces"]) {
      if (w.value("slug", "") == slug) return true;
    }
    return false;
  }
};

using Ops = std::vector<std::string>;

TEST_F(WorkspacesTest, ListsTheUsersWorkspaces) {
  ProcessResult r;
  // operationsOf empties the request log before the run, so the comparison covers this command
  // alone and fails on an extra request as well as a missing one.
  EXPECT_EQ(operationsOf({"workspace"}, r), Ops{"listWorkspaces"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");  // the group prints no hint line
  EXPECT_NE(r.out.find("│ NAME "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" (default) "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  2 workspaces\n\n  Commands\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("    remove-member        Remove a member from a workspace\n"),
            std::string::npos)
      << r.out;

  // "ws" is accepted as a short form of "workspace".
  r = runOrvex({"ws", "--json"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  sys::Json list = sys::Json::parse(r.out);
  ASSERT_EQ(list.size(), 2u);  // demo is only invited to labs
  EXPECT_EQ(list[0]["slug"], "demo");
  EXPECT_EQ(list[0]["isDefault"], true);

  r = runOrvex({"workspace"}, kBob);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // A prefix check: the empty list must be the very first thing printed, with the command overview
  // after it.
  EXPECT_EQ(r.out.rfind("  No workspaces\n\n  Commands\n", 0), 0u) << r.out;
}

// One owner creates a workspace and invites another user, who accepts; the owner removes the
// member again and deletes the workspace. Each step makes exactly the requests it needs.
TEST_F(WorkspacesTest, LifecycleOfAWorkspaceWithTwoUsers) {
  ProcessResult r;
  EXPECT_EQ(operationsOf({"workspace", "create", "Side Project", "side", "--description", "fun"}, r,
                         kAlice),
            Ops{"createWorkspace"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "  ✓ Workspace created: Side Project (side)\n");
  // The log still holds this run, since it is cleared only when the next operationsOf starts.
  // Comparing the whole object also rules out extra variables.
  EXPECT_EQ(emulator().requests("createWorkspace")[0]["variables"],
            sys::Json::parse(R"({"name":"Side Project","slug":"side","description":"fun"})"));

  // Commands that change an existing workspace by slug look it up first and then send the
  // mutation; create has nothing to look up. No role is given here, and "member" is sent.
  EXPECT_EQ(operationsOf({"workspace", "invite", "side", "bob"}, r, kAlice),
            (Ops{"listWorkspaces", "inviteToWorkspace"}));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "  ✓ Invited bob to side as member\n");
  EXPECT_EQ(emulator().requests("inviteToWorkspace")[0]["variables"]["role"], "member");

  // Without a slug, "invites" lists those addressed to the caller; with one, as in Alice's call
  // below, it lists those the workspace has sent.
  EXPECT_EQ(operationsOf({"workspace", "invites", "--json"}, r, kBob), Ops{"listMyInvites"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  sys::Json mine = sys::Json::parse(r.out);
  ASSERT_EQ(mine.size(), 1u) << r.out;
  EXPECT_EQ(mine[0]["workspaceSlug"], "side");
  // The id is taken from the output because the invite was created during this test and has no
  // seeded name.
  std::string inviteId = mine[0]["id"];

  EXPECT_EQ(operationsOf({"workspace", "accept-invite", inviteId}, r, kBob), Ops{"acceptInvite"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "  ✓ Invite accepted\n");

  EXPECT_EQ(operationsOf({"workspace", "invites", "side"}, r, kAlice), Ops{"listWorkspaceInvites"});
  EXPECT_NE(r.out.find("● accepted"), std::string::npos) << r.out;

  EXPECT_EQ(operationsOf({"workspace", "members", "side"}, r, kAlice), Ops{"listWorkspaceMembers"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("│ Alice Martin  │"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("│ bob  "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  2 members\n\n"), std::string::npos) << r.out;

  // Removal names the user by id, usr_bob, whereas the invite above used the username bob.
  EXPECT_EQ(operationsOf({"workspace", "remove-member", "side", "usr_bob", "--json"}, r, kAlice),
            (Ops{"listWorkspaces", "removeWorkspaceMember"}));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "{\n  \"removed\": true\n}\n");

  EXPECT_EQ(operationsOf({"workspace", "delete", "side", "--json"}, r, kAlice),
            (Ops{"listWorkspaces", "deleteWorkspace"}));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "{\n  \"deleted\": true,\n  \"slug\": \"side\"\n}\n");
  // The command's own report is not enough: the emulator's state must have lost the workspace too.
  EXPECT_FALSE(workspaceExists("side"));
}

// Uses two invites already in the default seed: inv_labs_demo, addressed to the default user, and
// inv_carol, sent from the demo workspace. Each change is checked by listing again in a separate
// run.
TEST_F(WorkspacesTest, DeclineAndRevoke) {
  ProcessResult r;
  EXPECT_EQ(operationsOf({"workspace", "decline-invite", "inv_labs_demo"}, r),
            Ops{"declineInvite"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "  ✓ Invite declined\n");
  r = runOrvex({"workspace", "invites"});
  EXPECT_EQ(r.out, "  No pending invites\n");

  r = runOrvex({"workspace", "revoke-invite", "inv_carol", "--json"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "{\n  \"revoked\": true\n}\n");
  r = runOrvex({"workspace", "invites", "demo", "--json"});
  sys::Json invites = sys::Json::parse(r.out);
  ASSERT_EQ(invites.size(), 2u) << r.out;  // every state is listed
  EXPECT_EQ(invites[0]["status"], "revoked");
}

// What the platform refuses ends the run with its words and exit status 1, prints nothing on
// standard output and changes nothing; a slug that matches no workspace exactly sends no change.
TEST_F(WorkspacesTest, RefusalsChangeNothing) {
  // The operations must match exactly, while the message need only occur in the error output, so a
  // case can give just the name that must appear.
  struct Case {
    const char* label;
    std::vector<std::string> args;
    Env env;
    Ops operations;
    std::string message;
  };
  // The first case stops after the lookup: "Demo" is not "demo", so no deletion is sent. The other
  // cases reach the platform and are refused there.
  const Case cases[] = {
      {"slug in other letters",
       {"workspace", "delete", "Demo"},
       {},
       {"listWorkspaces"},
       "  ✕ workspace \"Demo\" not found\n"},
      {"not the owner",
       {"workspace", "delete", "acme"},
       {},
       {"listWorkspaces", "deleteWorkspace"},
       "acme"},
      {"the last owner",
       {"workspace", "remove-member", "demo", "usr_demo"},
       {},
       {"listWorkspaces", "removeWorkspaceMember"},
       "cannot remove the last owner of workspace \"demo\""},
      {"unknown user",
       {"workspace", "invite", "demo", "nobody"},
       {},
       {"listWorkspaces", "inviteToWorkspace"},
       "user \"nobody\" not found"},
      {"not a member", {"workspace", "members", "labs"}, {}, {"listWorkspaceMembers"}, "labs"},
      {"not a member's invite list",
       {"workspace", "invites", "demo"},
       kBob,
       {"listWorkspaceInvites"},
       "demo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case starts from the default seed, so a change wrongly made by one cannot hide or cause
    // a failure in the next. The new API key from the reset is picked up when the command's
    // environment is built.
    emulator().reset();
    ProcessResult r;
    EXPECT_EQ(operationsOf(c.args, r, c.env), c.operations);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("  ✕ "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // acme and demo are the workspaces the two delete cases aim at.
    EXPECT_TRUE(workspaceExists("acme"));
    EXPECT_TRUE(workspaceExists("demo"));
  }
}

// A failing platform is reported, in JSON mode as the JSON error, and a mutation is never sent
// twice.
TEST_F(WorkspacesTest, PlatformFaults) {
  emulator().injectFault(
      {{"operation", "inviteToWorkspace"}, {"status", 503}, {"body", "upstream unavailable"}});
  ProcessResult r;
  // A single inviteToWorkspace in the list shows that the 503 was not answered with a second
  // attempt.
  EXPECT_EQ(operationsOf({"workspace", "invite", "demo", "bob", "--json"}, r),
            (Ops{"listWorkspaces", "inviteToWorkspace"}));
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "");
  // The whole of standard error must parse as one JSON document, so a stray hint or progress line
  // would fail here.
  sys::Json failure = sys::Json::parse(r.err);
  EXPECT_NE(failure["error"].get<std::string>().find("503"), std::string::npos) << r.err;

  // This time the lookup itself fails. The list ends with one listWorkspaces: it is not repeated,
  // and no deletion follows a workspace that could not be confirmed.
  emulator().injectFault({{"operation", "listWorkspaces"}, {"drop", true}});
  EXPECT_EQ(operationsOf({"workspace", "delete", "demo"}, r), Ops{"listWorkspaces"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(workspaceExists("demo"));
}

}  // namespace
}  // namespace orvex::testsupport
