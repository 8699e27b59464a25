// The workspace commands run in-process against a fake platform: what each sends, prints and
// returns, in human and JSON form.
#include <gtest/gtest.h>

#include "support/in_process.h"

namespace orvex::testsupport {
namespace {

using WorkspaceCommandsTest = InProcessTest;

// Exercises the workspace command group from argument list to output. Each test first gives the
// fake platform its canned answers, then passes the arguments to run and compares the exit status
// and both output streams. respondTo also states the variables a request should carry, while
// respond and respondError name just the operation. Answers have to be in place before run is
// called, and the table tests set them again for each pass. The two helpers build the workspace
// records that the list command and the slug lookups read.
sys::Json workspace(const char* id, const char* name, const char* slug, bool isDefault = false) {
  return {{"id", id}, {"name", name}, {"slug", slug}, {"isDefault", isDefault}, {"role", "owner"}};
}

// The inner braces make one key and value pair, so the result is an object whose single member
// holds an array. An empty vector still gives an empty array, which is how the tests ask for a
// list without rows.
sys::Json workspaceList(std::vector<sys::Json> workspaces) {
  return {{"workspaceList", workspaces}};
}

// The rows use three spellings of the group, workspace, ws and workspaces, and all of them must
// reach the same list. The second row also shows that surplus words neither fail the command nor
// change its output.
TEST_F(WorkspaceCommandsTest, ListForms) {
  struct Case {
    const char* label;
    std::vector<std::string> args;
    sys::Json answer;
    std::string out;  // expected start of standard output
    std::string err;
  };
  // Just the heading and first entry of the command list, so later entries can change without
  // touching this test. The leading newline demands a blank line between whatever is printed
  // before and the heading.
  const std::string commands = "\n  Commands\n    create               Create a workspace\n";
  const Case cases[] = {
      {"one, the default",
       {"workspace"},
       workspaceList({workspace("ws_1", "My Team", "my-team", true)}),
       "\n╭",
       ""},
      {"empty", {"ws", "extra", "words"}, workspaceList({}), "  No workspaces\n" + commands, ""},
      {"json", {"workspaces", "--json"}, workspaceList({}), "[]\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    platform->respond("listWorkspaces", c.answer);
    InProcessResult r = run(c.args);
    EXPECT_EQ(r.status, 0) << r.err;
    // Only the start is compared, over the length of the expected text: for "\n╭" that is 4 bytes,
    // one for the newline and three for the corner. Output that is too short makes substr return
    // less and fails the comparison instead of throwing.
    EXPECT_EQ(r.out.substr(0, c.out.size()), c.out) << r.out;
    EXPECT_EQ(r.err, c.err);  // the group itself prints no hint line
  }

  // The table above stops at the first corner of the box, so this second run looks at the row, the
  // count and the command list behind it.
  platform->respond("listWorkspaces",
                    workspaceList({workspace("ws_1", "My Team", "my-team", true)}));
  InProcessResult r = run({"workspace"});
  // The "(default)" mark comes from isDefault and shares the name cell, so it widens that column
  // and not one of its own.
  EXPECT_NE(r.out.find("│ My Team (default)  │ my-team  │ owner  │"), std::string::npos) << r.out;
  // One string spans the bottom corner, the count and the command list, which fixes their order
  // and the singular "1 workspace".
  EXPECT_NE(r.out.find("╯\n  1 workspace\n" + commands), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("    orvex workspace invite my-team teammate@example.com admin\n"),
            std::string::npos);
}

// The same creation runs twice. Without --description the expected variables hold a null
// description, and with it they hold the text "Us".
TEST_F(WorkspaceCommandsTest, CreateSendsTheDescriptionOnlyWhenGiven) {
  sys::Json created = {{"workspaceCreate", workspace("ws_9", "My Team", "my-team")}};
  platform->respondTo("createWorkspace",
                      {{"name", "My Team"}, {"slug", "my-team"}, {"description", nullptr}},
                      created);
  InProcessResult r = run({"workspace", "create", "My Team", "my-team"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "  ✓ Workspace created: My Team (my-team)\n");
  // The line naming the workspace in use goes to standard error, which leaves the result alone on
  // standard output. With --json it disappears altogether, as the second run checks.
  EXPECT_EQ(r.err, "  ▸ workspace=default\n");

  platform->respondTo("createWorkspace",
                      {{"name", "My Team"}, {"slug", "my-team"}, {"description", "Us"}}, created);
  r = run({"workspace", "create", "My Team", "my-team", "--description", "Us", "--json"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Parsing the output and reading one field keeps this check independent of key order and
  // indentation.
  EXPECT_EQ(sys::parseJSON(r.out)["id"], "ws_9");
  EXPECT_EQ(r.err, "");
}

// Delete, invite and remove-member name the workspace by slug and send its identifier; a slug
// that matches none exactly sends nothing further.
TEST_F(WorkspaceCommandsTest, SlugsResolveToIdentifiersExactly) {
  struct Case {
    const char* label;
    std::vector<std::string> args;
    const char* operation;  // the request that follows the lookup, when the slug is found
    sys::Json variables;
    sys::Json answer;
    // Compared as a prefix, so a row may stop early: the JSON invite row ends after workspaceId
    // and leaves the remaining fields open.
    std::string out;
  };
  // This one answer serves all the invite rows. Its role is member even where the command asks for
  // admin and prints "as admin", so the printed role must come from the argument and not from the
  // answer. It has no workspace ID, hence the empty workspaceId in the JSON row.
  sys::Json invite = {{"id", "inv_1"}, {"role", "member"}, {"status", "pending"}};
  const Case cases[] = {
      {"delete",
       {"workspace", "delete", "my-team"},
       "deleteWorkspace",
       {{"id", "ws_2"}},
       {{"workspaceDelete", true}},
       "  ✓ Workspace my-team deleted\n"},
      {"delete, json",
       {"workspace", "delete", "my-team", "--json"},
       "deleteWorkspace",
       {{"id", "ws_2"}},
       {{"workspaceDelete", true}},
       "{\n  \"deleted\": true,\n  \"slug\": \"my-team\"\n}\n"},
      {"invite as member",
       {"workspace", "invite", "my-team", "bob"},
       "inviteToWorkspace",
       {{"id", "ws_2"}, {"user", "bob"}, {"role", "member"}},
       {{"workspaceInvite", invite}},
       "  ✓ Invited bob to my-team as member\n"},
      {"invite as admin",
       {"workspace", "invite", "my-team", "Bob@Example.com", "admin"},
       "inviteToWorkspace",
       {{"id", "ws_2"}, {"user", "Bob@Example.com"}, {"role", "admin"}},
       {{"workspaceInvite", invite}},
       "  ✓ Invited Bob@Example.com to my-team as admin\n"},
      {"invite, json",
       {"workspace", "invite", "my-team", "bob", "--json"},
       "inviteToWorkspace",
       {{"id", "ws_2"}, {"user", "bob"}, {"role", "member"}},
       {{"workspaceInvite", invite}},
       "{\n  \"id\": \"inv_1\",\n  \"workspaceId\": \"\","},
      {"remove member",
       {"workspace", "remove-member", "my-team", "usr_bob"},
       "removeWorkspaceMember",
       {{"wsId", "ws_2"}, {"userId", "usr_bob"}},
       {{"workspaceRemoveMember", true}},
       "  ✓ Member removed\n"},
      {"remove member, json",
       {"workspace", "remove-member", "my-team", "usr_bob", "--json"},
       "removeWorkspaceMember",
       {{"wsId", "ws_2"}, {"userId", "usr_bob"}},
       {{"workspaceRemoveMember", true}},
       "{\n  \"removed\": true\n}\n"},
  };
  // The order of these three matters. A lookup that ignored case would stop at ws_1, and one that
  // kept the last match would give ws_3. The rows all expect ws_2, the first slug that is equal
  // byte for byte.
  sys::Json list =
      workspaceList({workspace("ws_1", "Mine", "My-Team"), workspace("ws_2", "Team", "my-team"),
                     workspace("ws_3", "Again", "my-team")});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    platform->respond("listWorkspaces", list);
    // The variables tie the second request to the lookup: they hold ws_2, which appears nowhere on
    // the command line.
    platform->respondTo(c.operation, c.variables, c.answer);
    InProcessResult r = run(c.args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, c.out.size()), c.out) << r.out;

    // The same command line with the slug in other letters finds nothing and stops there.
    std::vector<std::string> args = c.args;
    // Index 2 is the slug in every row, after the group and the subcommand. New rows must keep
    // that order or the wrong word is replaced.
    args[2] = "MY-TEAM";
    platform->respond("listWorkspaces", list);
    // Taken after the successful run, so the difference below counts the requests of the failing
    // run alone. It must be 1, the lookup, which proves that no delete, invite or removal
    // followed.
    size_t before = platform->requests().size();
    r = run(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    // The JSON rows have --json as their last argument, and that decides which error form is
    // expected. The JSON form also drops the line about the workspace in use.
    bool json = args.back() == "--json";
    EXPECT_EQ(r.err, json ? "{\"error\":\"workspace \\\"MY-TEAM\\\" not found\"}\n"
                          : "  ▸ workspace=default\n  ✕ workspace \"MY-TEAM\" not found\n");
    EXPECT_EQ(platform->requests().size() - before, 1u);
  }
}

TEST_F(WorkspaceCommandsTest, MembersShowWhoTheyAre) {
  // Each record has fewer fields than the one before, to walk the fallbacks of the name column:
  // display name, then username, then user ID. That gives "Ada L.", "bob" and "usr_3".
  sys::Json members = {{"workspaceListMembers",
                        {{{"userId", "usr_1"},
                          {"displayName", "Ada L."},
                          {"username", "ada"},
                          {"email", "ada@example.com"},
                          {"role", "owner"}},
                         {{"userId", "usr_2"}, {"username", "bob"}, {"role", "member"}},
                         {{"userId", "usr_3"}, {"role", "admin"}}}}};
  // Listing members sends the slug itself, unlike the commands that first turn it into an
  // identifier, so no workspace list is prepared here.
  platform->respondTo("listWorkspaceMembers", {{"slug", "my-team"}}, members);
  InProcessResult r = run({"workspace", "members", "my-team"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The user ID is shown: it is what remove-member takes.
  EXPECT_NE(r.out.find("│ Ada L.  │ usr_1    │ ada@example.com  │ owner   │"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("│ bob     │ usr_2    │ —                │ member  │"), std::string::npos)
      << r.out;
  // With neither name present the ID fills both the name and the ID column, and the missing email
  // becomes a dash.
  EXPECT_NE(r.out.find("│ usr_3   │ usr_3    │ —                │ admin   │"), std::string::npos)
      << r.out;
  EXPECT_TRUE(r.out.ends_with("╯\n  3 members\n\n")) << r.out;

  platform->respond("listWorkspaceMembers", members);
  r = run({"workspace", "members", "my-team", "--json"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Record 1 is bob, who has no email. JSON reports that as an empty string, while the table shows
  // a dash, so scripts never have to deal with the placeholder.
  EXPECT_EQ(sys::parseJSON(r.out)[1]["email"], "");

  platform->respond("listWorkspaceMembers", {{"workspaceListMembers", sys::Json::array()}});
  r = run({"workspace", "members", "my-team"});
  EXPECT_EQ(r.out, "  No members\n");
}

// The optional slug picks the request. With one, the invites of that workspace are listed beside
// the invitee; without one, the user's own invites are listed beside the workspace name.
TEST_F(WorkspaceCommandsTest, InvitesOfAWorkspaceOrOfTheUser) {
  sys::Json invite = {{"id", "inv_1"},
                      {"workspaceName", "Labs"},
                      {"inviteeDisplayName", "Grace H."},
                      {"role", "member"},
                      {"status", "pending"}};
  // Leaves out the invitee's name to get the dash, and has a second status to show that the marker
  // in front changes with it.
  sys::Json revoked = {{"id", "inv_2"}, {"role", "admin"}, {"status", "revoked"}};
  platform->respondTo("listWorkspaceInvites", {{"slug", "labs"}},
                      {{"workspaceListInvites", {invite, revoked}}});
  InProcessResult r = run({"workspace", "invites", "labs"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Who was invited is shown beside the invite.
  EXPECT_NE(r.out.find("│ ID     │ INVITEE   │ ROLE    │ STATUS     │"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("│ inv_1  │ Grace H.  │ member  │ ◐ pending  │"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("│ inv_2  │ —         │ admin   │ ○ revoked  │"), std::string::npos)
      << r.out;
  EXPECT_TRUE(r.out.ends_with("╯\n\n")) << r.out;  // no count line

  // The null in place of variables matches a request that has nothing to pass, since no slug was
  // given.
  platform->respondTo("listMyInvites", nullptr, {{"workspaceListMyInvites", {invite}}});
  r = run({"workspace", "invites"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("│ inv_1  │ Labs       │ member  │ ◐ pending  │"), std::string::npos)
      << r.out;

  platform->respond("listMyInvites", {{"workspaceListMyInvites", sys::Json::array()}});
  r = run({"workspace", "invites"});
  EXPECT_EQ(r.out, "  No pending invites\n");
  platform->respond("listMyInvites", {{"workspaceListMyInvites", {invite}}});
  r = run({"workspace", "invites", "--json"});
  EXPECT_EQ(sys::parseJSON(r.out)[0]["workspaceName"], "Labs");
}

// All three commands follow one path: the invite ID goes out as id, a true answer comes back under
// the command's own field, and a fixed text or a one-key JSON object is printed.
TEST_F(WorkspaceCommandsTest, AnswersToAnInvite) {
  struct Case {
    const char* command;
    const char* operation;
    const char* field;
    std::string out;
    std::string json;
  };
  const Case cases[] = {
      {"accept-invite", "acceptInvite", "workspaceAcceptInvite", "  ✓ Invite accepted\n",
       "{\n  \"accepted\": true\n}\n"},
      {"decline-invite", "declineInvite", "workspaceDeclineInvite", "  ✓ Invite declined\n",
       "{\n  \"declined\": true\n}\n"},
      {"revoke-invite", "revokeInvite", "workspaceRevokeInvite", "  ✓ Invite revoked\n",
       "{\n  \"revoked\": true\n}\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    platform->respondTo(c.operation, {{"id", "inv_1"}}, {{c.field, true}});
    InProcessResult r = run({"workspace", c.command, "inv_1"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.out);
    // The answer is set once more because the JSON run sends its own request.
    platform->respondTo(c.operation, {{"id", "inv_1"}}, {{c.field, true}});
    r = run({"workspace", c.command, "inv_1", "--json"});
    EXPECT_EQ(r.out, c.json);

    platform->respondError(c.operation, "invite \"inv_1\" is already accepted");
    r = run({"workspace", c.command, "inv_1"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    // Searched for and not compared whole, so other lines may come before it on standard error.
    // The platform's message appears behind the prefix "input: ".
    EXPECT_NE(r.err.find("  ✕ input: invite \"inv_1\" is already accepted\n"), std::string::npos)
        << r.err;
  }
}

TEST_F(WorkspaceCommandsTest, FailuresEndTheRunWithTheirText) {
  // The failure hits the slug lookup, so the delete request is never reached. The message ends in
  // a newline, which JSON has to show as an escaped \n inside the string.
  platform->respondError("listWorkspaces", "boom");
  InProcessResult r = run({"workspace", "delete", "my-team", "--json"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "{\"error\":\"input: boom\\n\"}\n");

  // From here on both runs lack a key, and no answers are prepared for them. The bare list prints
  // the error alone, while create prints the workspace line first.
  env.vars.erase("ORVEX_API_KEY");
  r = run({"workspace"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "  ✕ Not authenticated. Run: orvex login\n");
  r = run({"workspace", "create", "A", "a"});
  EXPECT_EQ(r.err, "  ▸ workspace=default\n  ✕ Not authenticated. Run: orvex login\n");
}

// Names chosen by other people must not act on this user's terminal.
TEST_F(WorkspaceCommandsTest, PlatformTextReachesATerminalWithItsControlsVisible) {
  // Six bytes: a letter, an escape sequence that clears the screen, and a bell. Each of the two
  // control bytes must turn into four visible characters, which makes the expected text 12
  // characters long.
  const std::string evil = "x\x1b[2J\x07";
  const std::string shown = "x\\x1b[2J\\x07";
  platform->respond("listWorkspaceMembers",
                    {{"workspaceListMembers", {{{"userId", "u"}, {"displayName", evil}}}}});
  platform->respond("listMyInvites",
                    {{"workspaceListMyInvites", {{{"id", "i"}, {"workspaceName", evil}}}}});
  // Has to be set before run, because this test is about output that goes to a terminal.
  terminal = true;
  // The two commands print the hostile text from different fields, a display name and a workspace
  // name, so each must escape its own.
  for (const auto& args : std::vector<std::vector<std::string>>{{"workspace", "members", "w"},
                                                                {"workspace", "invites"}}) {
    InProcessResult r = run(args);
    EXPECT_NE(r.out.find(shown), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find('\x07'), std::string::npos);
  }
}

}  // namespace
}  // namespace orvex::testsupport
