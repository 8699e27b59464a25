// Projects and the command context against the emulator: the hint line, authentication,
// listing, creating and deleting with its confirmation, human and JSON.

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>

#include "cmd/root.h"
#include "cmd/whoami.h"
#include "sdk/client.h"
#include "sdk/records/projects.h"
#include "support/emulator.h"
#include "support/process.h"

namespace orvex::testsupport {
namespace {

// Runs the project commands as separate processes against the emulator and checks exit code, both
// output streams and the requests that arrived. Tests start from the demo data unless they reset
// the emulator to their own, and a reset also clears the request log, which the deletion cases
// rely on for their counts. Injected faults stand in for platform failures. The last test calls
// the command layer inside this process instead, with a client of its own aimed at the same
// emulator.
class ProjectsTest : public EmulatorTest {
 protected:
  // Counts requests of every operation, so zero shows that a run ended before it asked the
  // platform for anything.
  size_t graphqlRequests() const { return emulator().requests().size(); }
};

TEST_F(ProjectsTest, ListsProjectsWithTheContextHintLine) {
  // The workspace comes from this file and the project from a flag, so the hint line has to name a
  // different source for each.
  home_.write(".config/orvex/config", "{\"workspace\": \"demo\"}");
  ProcessResult r = runOrvex({"project", "--project", "backend"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err,
            "  ▸ workspace=demo  project=backend  (workspace ~/.config/orvex/config, project "
            "flag)\n");
  EXPECT_NE(r.out.find("│ NAME"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("backend"), std::string::npos);
  // The demo workspace holds backend, default and frontend. The project flag appears in the hint
  // line but does not narrow the listing.
  EXPECT_NE(r.out.find("  3 projects\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  Commands\n"
                       "    create               Create a new project\n"
                       "    delete               Delete a project and all its services\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("Use \"orvex project <command> --help\" for more information."),
            std::string::npos);

  // Exactly one request is made, and its only variable is the workspace.
  sys::Json sent = emulator().requests("listProjects");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]["variables"], sys::Json::parse(R"({"ws":"demo"})"));
  EXPECT_EQ(sent[0]["headers"]["x-orvex-client"], "orvex-cli");
  EXPECT_EQ(sent[0]["headers"]["authorization"], "Bearer " + emulator().apiKey());

  // The descriptions form the same column when the names carry colour codes.
  ProcessResult coloured = runOrvex({"project"}, {{"CLICOLOR_FORCE", "1"}});
  // Colour codes take up characters but no columns, so they are removed before the column is
  // checked.
  std::string plain = std::regex_replace(coloured.out, std::regex("\x1b\\[[0-9;]*m"), "");
  // Without this the check below would also pass if no colour had been written at all.
  EXPECT_NE(coloured.out, plain);
  EXPECT_NE(plain.find("    create               Create a new project\n"), std::string::npos)
      << plain;
}

TEST_F(ProjectsTest, HintLineWithoutConfigurationAndInJSONMode) {
  // With nothing configured the hint shows the default workspace, with no source in brackets and
  // no project.
  ProcessResult r = runOrvex({"project"});
  EXPECT_EQ(r.err, "  ▸ workspace=default\n");
  r = runOrvex({"project", "--json", "-w", "acme"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // JSON mode leaves out the hint line, so standard error stays empty on success.
  EXPECT_EQ(r.err, "");
  sys::Json list = sys::Json::parse(r.out);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["slug"], "web");
  EXPECT_EQ(r.out.substr(0, 6), "[\n  {\n");  // two-space indentation
}

TEST_F(ProjectsTest, EmptyWorkspaceAndOneProject) {
  // This seed replaces the users as well, so the run below has to bring the key of the new one. A
  // single project checks the singular "1 project".
  emulator().reset(sys::Json::parse(R"({
    "users": [{"id": "u1", "username": "u", "email": "u@x.test", "apiKeys": ["orx_test_u1"],
               "defaultWorkspace": "w"}],
    "workspaces": [{"slug": "w", "name": "W", "members": [{"user": "u1", "role": "owner"}],
                    "projects": [{"slug": "only", "name": "Only", "default": true}]}]})"));
  Env key{{"ORVEX_API_KEY", "orx_test_u1"}};
  ProcessResult r = runOrvex({"project"}, key);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("  1 project\n"), std::string::npos) << r.out;
}

TEST_F(ProjectsTest, NoKeyFailsBeforeAnyRequest) {
  // An empty variable counts as no key. The hint line still comes first, and the failure follows
  // before any request is made.
  ProcessResult r = runOrvex({"project"}, {{"ORVEX_API_KEY", ""}});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "  ▸ workspace=default\n  ✕ Not authenticated. Run: orvex login\n");
  EXPECT_EQ(graphqlRequests(), 0u);
  // In JSON mode the same failure is one object on one line, without the hint line before it.
  r = runOrvex({"project", "--json"}, {{"ORVEX_API_KEY", ""}});
  EXPECT_EQ(r.err, "{\"error\":\"Not authenticated. Run: orvex login\"}\n");
}

TEST_F(ProjectsTest, CreateSendsOnlyWhatIsConfigured) {
  ProcessResult r = runOrvex({"project", "create", "Billing API"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "  ✓ Project created: Billing API (billing-api)\n");
  sys::Json sent = emulator().requests("createProject");
  ASSERT_EQ(sent.size(), 1u);
  // With no workspace configured the input has no workspaceSlug at all, although the hint line
  // would show "default".
  EXPECT_EQ(sent[0]["variables"], sys::Json::parse(R"({"input":{"name":"Billing API"}})"));

  r = runOrvex({"project", "create", "Tools", "-w", "demo", "--json"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(sys::Json::parse(r.out)["slug"], "tools");
  // Index 1 is the second createProject of this test, since the log has not been reset in between.
  // Here the workspace was given by a flag, so it is sent.
  EXPECT_EQ(emulator().requests("createProject")[1]["variables"]["input"]["workspaceSlug"], "demo");

  // A failure from the platform is shown as it came.
  r = runOrvex({"project", "create", "Tools", "-w", "demo"});
  // The run before this one already created Tools in demo, so this repeats it and is refused. The
  // line break before the mark in the next check is the end of the hint line.
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("\n  ✕ input:"), std::string::npos) << r.err;
}

TEST_F(ProjectsTest, DeleteAsksFirst) {
  struct Case {
    std::optional<std::string> answer;
    bool deletes;
  };
  // Only the single letter y confirms, in either case and with white space around it: " Y \n" and
  // "y\r\n" delete, while "yes" and an empty line cancel. The last case has no line end, and the
  // answer still counts.
  for (const Case& c : std::vector<Case>{{"y\n", true},
                                         {" Y \n", true},
                                         {"y\r\n", true},
                                         {"yes\n", false},
                                         {"n\n", false},
                                         {"\n", false},
                                         {"y", true}}) {
    // Each case needs the project back, and an empty request log for the counts below.
    emulator().reset();
    SCOPED_TRACE(c.answer.value_or("<end of input>"));
    ProcessResult r = runOrvex({"project", "delete", "frontend", "-w", "demo"}, {}, c.answer);
    // Cancelling is a normal end, so both outcomes exit with 0.
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out.rfind("Delete project frontend and all its services? [y/N] ", 0), 0u) << r.out;
    if (c.deletes) {
      EXPECT_NE(r.out.find("  ✓ Project frontend deleted\n"), std::string::npos) << r.out;
      EXPECT_EQ(emulator().requests("deleteProject").size(), 1u);
    } else {
      EXPECT_NE(r.out.find("  Cancelled\n"), std::string::npos) << r.out;
      // The question comes before any contact with the platform, so a refusal sends nothing, not
      // even a lookup.
      EXPECT_EQ(graphqlRequests(), 0u);
    }
  }
  // A cancelled deletion needs no key.
  ProcessResult r = runOrvex({"project", "delete", "x"}, {{"ORVEX_API_KEY", ""}}, "n\n");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // Standard input at its end (/dev/null) gives no answer: a script that forgot -y fails.
  emulator().reset();
  // No answer is passed here. Unlike the empty line above, which cancels with exit code 0, the end
  // of input has to be an error, or a script would take a deletion that never happened for a
  // success.
  r = runOrvex({"project", "delete", "frontend", "-w", "demo"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("  ✕ No answer was read from standard input; pass --yes to delete "
                       "without asking\n"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(graphqlRequests(), 0u);
}

TEST_F(ProjectsTest, DeleteWithoutAskingUnderYesOrJSON) {
  ProcessResult r = runOrvex({"project", "delete", "frontend", "-w", "demo", "-y"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The whole output is compared, which shows that no question was printed.
  EXPECT_EQ(r.out, "  ✓ Project frontend deleted\n");
  // JSON mode deletes without -y too; a question on standard output would spoil the object printed
  // there.
  r = runOrvex({"project", "delete", "backend", "-w", "demo", "--json"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "{\n  \"deleted\": true,\n  \"slug\": \"backend\"\n}\n");
  r = runOrvex({"project", "--json", "-w", "demo"});
  // Two of the three demo projects were deleted above, so one is left.
  EXPECT_EQ(sys::Json::parse(r.out).size(), 1u) << r.out;
}

}  // namespace
}  // namespace orvex::testsupport

namespace orvex::testsupport {
namespace {

TEST_F(ProjectsTest, SchemaMismatchFailuresCarryAnUpgradeHint) {
  // The fault sets no number of times, and both runs below meet it, one for each output mode.
  emulator().injectFault(sys::Json::parse(R"({"operation": "listProjects", "status": 422,
    "body": {"errors": [{"message": "Cannot query field \"slug\" on type \"Project\".",
                         "extensions": {"code": "GRAPHQL_VALIDATION_FAILED"}}]}})"));
  ProcessResult human = runOrvex({"project"});
  EXPECT_EQ(human.exitCode, 1);
  // The body is shown with a "data":null that the fault does not contain, so the expected text
  // cannot be copied from the fault. The hint follows after an empty line.
  EXPECT_NE(human.err.find("  ✕ returned error 422: {\"data\":null,\"errors\":[{\"message\":"
                           "\"Cannot query field \\\"slug\\\" on type \\\"Project\\\".\","
                           "\"extensions\":{\"code\":\"GRAPHQL_VALIDATION_FAILED\"}}]}\n\n"
                           "  Hint: your CLI may be older than the API schema.\n"
                           "  Install the latest version:\n"),
            std::string::npos)
      << human.err;

  ProcessResult json = runOrvex({"project", "--json"});
  EXPECT_EQ(json.exitCode, 1);
  // The hint has several lines but must not break the output into several: a reader that takes
  // standard error line by line gets one complete object.
  ASSERT_EQ(std::count(json.err.begin(), json.err.end(), '\n'), 1) << json.err;
  sys::Json failure = sys::Json::parse(json.err);
  EXPECT_EQ(failure.begin().key(), "error");
  ASSERT_TRUE(failure["update_hint"].is_array());
  // Each line of the hint is one array element. The first is empty, matching the blank line before
  // the hint in the human output.
  EXPECT_EQ(failure["update_hint"][0], "");
  EXPECT_EQ(failure["update_hint"][1], "  Hint: your CLI may be older than the API schema.");
}

// The context check itself, against the platform: the binary reaches it only through commands
// that act on services, so it is driven here through the command layer directly.
TEST_F(ProjectsTest, ContextValidationAgainstThePlatform) {
  // Sets the resolved workspace and project directly, so no flag, variable or configuration file
  // has a say. Each call gets its own streams, context and client.
  auto check = [&](const std::string& workspace, const std::string& project) {
    std::stringstream in, out, err;
    cmd::Context context(in, out, err);
    context.resolvedConfig.Workspace = workspace;
    context.resolvedConfig.Project = project;
    sdk::Client client =
        sdk::NewClient({.apiKey = emulator().apiKey(), .endpoint = emulator().graphqlUrl()});
    return cmd::configuredContextValidation(context, client);
  };
  cmd::configuredContextValidationResult ok = check("demo", "backend");
  EXPECT_TRUE(ok.Valid) << ok.Error;
  // Empty names are not an error: the workspace falls back to "default".
  EXPECT_EQ(check("", "").Workspace, "default");

  // Project names are matched with their case, so "Backend" does not find "backend". The message
  // lists the names that do exist.
  cmd::configuredContextValidationResult missing = check("demo", "Backend");
  EXPECT_FALSE(missing.Valid);
  EXPECT_EQ(missing.Error,
            "configured project \"Backend\" was not found in workspace \"demo\"; available "
            "projects: backend, default, frontend");

  // A workspace the platform refuses gets a different message, which keeps the platform's own
  // error after the prefix. Only that prefix is compared.
  cmd::configuredContextValidationResult unusable = check("nope", "");
  EXPECT_FALSE(unusable.Valid);
  EXPECT_EQ(unusable.Error.rfind("configured workspace \"nope\" is not usable: input:", 0), 0u)
      << unusable.Error;
  // The order of the keys is part of the check: workspace comes first and valid directly after it,
  // with no entry for the empty project between them.
  EXPECT_EQ(
      sys::encodeJSON(sys::Json(unusable)).rfind("{\"workspace\":\"nope\",\"valid\":false,", 0),
      0u);
}

}  // namespace
}  // namespace orvex::testsupport
