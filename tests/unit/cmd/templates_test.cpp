// The template commands run in-process against a fake platform: the catalogue, one template's
// details, and a deployment with its variables from flags and prompts.
#include <sstream>

#include <gtest/gtest.h>

#include "cmd/templates.h"
#include "support/in_process.h"
#include "term/style.h"

namespace orvex::testsupport {
namespace {

// The three variables differ in what a deployment must do with them: the first is required and has
// a default, the second is required without one, and the third is optional and so never prompted
// for. The prompts and info lines expected below depend on that mix, so a change here reaches most
// tests.
sys::Json postgres() {
  return {
      {"slug", "postgres"},
      {"name", "PostgreSQL"},
      {"description", "Managed PostgreSQL"},
      {"tags", {"database", "sql"}},
      {"variables",
       {{{"key", "database_name"},
         {"type", "string"},
         {"name", "Database name"},
         {"description", "First database"},
         {"required", true},
         {"defaultValue", "app"}},
        {{"key", "password"}, {"type", "password"}, {"name", "Password"}, {"required", true}},
        {{"key", "storage_gi"}, {"type", "number"}, {"required", false}}}},
      {"services",
       {{{"key", "postgres"}, {"image", "postgres:16"}, {"memory", "512Mi"}, {"vcpus", "0.5"}}}},
      {"outputs", {{{"key", "url"}, {"label", "Connection URL"}, {"sensitive", true}}}}};
}

sys::Json catalogue(std::vector<sys::Json> templates) {
  return {{"templateList", templates}};
}

// Info and deployment both fetch the full catalogue with a null search and pick the template from
// it by slug, so one expectation serves the listing and both subcommands.
class TemplateCommandsTest : public InProcessTest {
 protected:
  void expectCatalogue(sys::Json answer = catalogue({postgres()})) {
    platform->respondTo("listTemplates", {{"search", nullptr}}, std::move(answer));
  }
};

// The limit counts bytes of the input. Text over it is cut at one byte less than the limit and
// then gets "…", which is three bytes itself, so the result can be longer in bytes than the limit:
// 51 bytes cut for 50 give 49 and the mark, 52 in all.
TEST(TemplateTruncateTest, CutsBytesButNeverACharacter) {
  std::string fifty(50, 'a');
  EXPECT_EQ(cmd::truncate(fifty, 50), fifty);
  EXPECT_EQ(cmd::truncate(fifty + "b", 50), std::string(49, 'a') + "…");
  // "é" is two bytes: 48 of "a" and one "é" fill 50 bytes whole; one more byte cuts before it.
  std::string accented = std::string(48, 'a') + "é";
  EXPECT_EQ(cmd::truncate(accented, 50), accented);
  // The text has 51 bytes and the cut falls at byte 49, the second half of "é", so it moves back
  // to 48 and the whole character goes.
  EXPECT_EQ(cmd::truncate(accented + "x", 50), std::string(48, 'a') + "…");
  // Six bytes with a limit of 4: the cut at byte 3 lies exactly between the two characters, so the
  // first one stays.
  EXPECT_EQ(cmd::truncate("€€", 4), "€…");
  EXPECT_EQ(cmd::truncate("€€", 3), "…");  // the cut at byte 2 backs off to the first "€"
  // Malformed text: no more than three bytes are given back looking for a character's start.
  EXPECT_EQ(cmd::truncate(std::string(10, '\x8f'), 8), std::string(4, '\x8f') + "…");
}

TEST_F(TemplateCommandsTest, CatalogueForms) {
  // The description is one byte over the 50 the table allows, so 49 letters and the mark are
  // expected. The tags and variables are missing altogether, which the table must accept.
  sys::Json redis = {{"slug", "redis"}, {"name", "Redis"}, {"description", std::string(51, 'd')}};
  // The word after the command is sent to the platform as the search text; the filtering is not
  // done locally.
  platform->respondTo("listTemplates", {{"search", "data"}}, catalogue({postgres(), redis}));
  InProcessResult r = run({"template", "data"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Searching backwards from position 0 can match only at the start, so this tests a prefix.
  EXPECT_EQ(r.out.rfind("\n  Deploy pre-configured stacks with a single command.\n\n╭", 0), 0u)
      << r.out;
  EXPECT_NE(r.out.find("│ postgres  │ PostgreSQL  │ Managed PostgreSQL"), std::string::npos);
  EXPECT_NE(r.out.find("│ database, sql  │"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(std::string(49, 'd') + "…  │"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("╯\n  2 templates\n\n"
                       "  orvex template info <slug>        View template details and variables\n"
                       "  orvex template deploy <slug>      Deploy a template\n\n"),
            std::string::npos)
      << r.out;

  expectCatalogue();
  r = run({"templates"});
  // A single entry is counted in the singular, against "2 templates" above.
  EXPECT_NE(r.out.find("  1 template\n"), std::string::npos) << r.out;

  platform->respond("listTemplates", catalogue({}));
  r = run({"template", "nothing"});
  EXPECT_EQ(r.out, "  No templates found\n");

  expectCatalogue();
  r = run({"template", "--json"});
  sys::Json list = sys::parseJSON(r.out);
  EXPECT_EQ(list[0]["outputs"][0]["label"], "Connection URL");
  // The first key shows that members keep the order received; sorted by name, "description" would
  // come first.
  EXPECT_EQ(list[0].begin().key(), "slug");
}

TEST_F(TemplateCommandsTest, InfoShowsVariablesServicesAndExamples) {
  expectCatalogue();
  InProcessResult r = run({"template", "info", "postgres"});
  ASSERT_EQ(r.status, 0) << r.err;
  // A variable's key sits in a field of 18 characters with a space after it: "database_name" has
  // 13, so six spaces follow. The default goes on a line of its own under the description column.
  // "storage_gi" has neither a display name nor the required flag, so only its type is shown.
  for (const char* line : {
           "│  Slug            postgres ",
           "│  Tags            database, sql ",
           "│  Variables ",
           "│    database_name      string, required — Database name ",
           "│                       default: app ",
           "│    password           password, required — Password ",
           "│    storage_gi         number ",
           "│    postgres           postgres:16  512Mi  0.5 vCPU ",
       }) {
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
  }
  EXPECT_EQ(r.out.find("Connection URL"), std::string::npos);  // outputs are for JSON only
  // The examples put "my" before the slug for the instance name and fill in the first variable
  // with its default, so they can be run as printed.
  EXPECT_NE(r.out.find("╯\n\n  orvex template deploy postgres --name mypostgres\n"
                       "  orvex template deploy postgres --name mypostgres --var "
                       "database_name=app\n\n"),
            std::string::npos)
      << r.out;

  // No variables: one example; a first variable without default: "value".
  sys::Json bare = {{"slug", "bare"}, {"name", "Bare"}};
  sys::Json noDefault = {{"slug", "nodef"}, {"variables", {{{"key", "k"}, {"type", "string"}}}}};
  // A template with nothing but a slug and a name must leave out the Variables section and the
  // second example, not print them empty.
  platform->respond("listTemplates", catalogue({bare}));
  r = run({"template", "info", "bare"});
  EXPECT_NE(r.out.find("  orvex template deploy bare --name mybare\n\n"), std::string::npos);
  EXPECT_EQ(r.out.find("--var"), std::string::npos);
  EXPECT_EQ(r.out.find("Variables"), std::string::npos);
  platform->respond("listTemplates", catalogue({noDefault}));
  r = run({"template", "info", "nodef"});
  EXPECT_NE(r.out.find("--name mynodef --var k=value\n"), std::string::npos) << r.out;

  expectCatalogue();
  r = run({"template", "info", "postgres", "--json"});
  // The result is the one template object, not a list holding it.
  EXPECT_EQ(sys::parseJSON(r.out)["slug"], "postgres");
}

// The key's field counts the styled key as given to it, as the detail view's fields do: with
// colour on the escape codes fill it, and no padding follows.
TEST_F(TemplateCommandsTest, InfoFieldsCountTheStyledKey) {
  const auto level = term::ColorLevel::TrueColor;
  colorLevel = level;
  expectCatalogue();
  InProcessResult r = run({"template", "info", "postgres"});
  ASSERT_EQ(r.status, 0) << r.err;
  // A coloured key is already longer than its field, so just the separating space follows it. The
  // default line has no key to style and keeps its full 18 spaces.
  for (const std::string& line : {
           "  " + term::accentStyle.render("storage_gi", level) + " " +
               term::dimStyle.render("number", level),
           "  " + term::accentStyle.render("postgres", level) + " postgres:16  " +
               term::dimStyle.render("512Mi", level),
           "  " + std::string(18, ' ') + " default: app",
       }) {
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
  }
}

// Slugs are compared exactly: "Postgres" does not find "postgres". The lookup fails after the
// catalogue has arrived, so no deployment is requested and standard output stays empty.
TEST_F(TemplateCommandsTest, UnknownTemplatesAreNotFound) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"template", "info", "Postgres"},
           {"template", "deploy", "Postgres", "--name", "db"},
       }) {
    expectCatalogue();
    // Only a deployment depends on the configured workspace and project, so only it makes the
    // context check that needs this answer.
    if (args[1] == "deploy") platform->respond("listProjects", {{"projectList", {{"nodes", {}}}}});
    InProcessResult r = run(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("  ✕ Template \"Postgres\" not found\n"), std::string::npos) << r.err;
  }
}

class TemplateDeployTest : public TemplateCommandsTest {
 protected:
  // The deployment answer: one service with a private and a public endpoint, and one output.
  static sys::Json deployed() {
    // The private endpoint comes first, so the URL column can show the right address only by
    // skipping entries without a public one. The second output's label mixes wide and narrow
    // characters to test padding.
    return {{"templateDeploy",
             {{"templateInstanceId", "tpi_1"},
              {"projectId", "prj_1"},
              {"services",
               {{{"serviceId", "svc_1"},
                 {"name", "mydb"},
                 {"status", "deploying"},
                 {"endpoints",
                  {{{"name", "pg"}, {"internalEndpoint", "mydb.internal:5432"}},
                   {{"name", "web"}, {"publicEndpoint", "https://mydb.example"}}}}}}},
              {"outputs",
               {{{"key", "url"}, {"label", "Connection URL"}, {"value", "postgres://u:s3cret@h"}},
                {{"key", "region"}, {"label", "地域 Region"}, {"value", "eu"}}}}}}};
  }

  // Runs a deployment with `args` after "template deploy postgres" and `input` on standard
  // input; returns the run and the input object the platform received.
  std::pair<InProcessResult, sys::Json> deploy(std::vector<std::string> args,
                                               const std::string& input = "") {
    // The three answers follow the run's order: the context check, the catalogue, the deployment.
    // The project slug "data" is there so that a test can configure that project and pass the
    // check.
    platform->respond("listProjects", {{"projectList", {{"nodes", {{{"slug", "data"}}}}}}});
    expectCatalogue();
    platform->respond("deployTemplate", deployed());
    args.insert(args.begin(), {"template", "deploy", "postgres"});
    InProcessResult r = run(args, input);
    std::vector<sys::Json> sent = platform->sent("deployTemplate");
    // When no deployment was sent the second value is null, so a test that expects a request
    // should first assert the run's status.
    return {r, sent.empty() ? sys::Json() : sent.back()["variables"]["input"]};
  }
};

TEST_F(TemplateDeployTest, VariablesFromFlagsAndPrompts) {
  struct Case {
    const char* label;
    std::vector<std::string> args;
    std::string input;
    sys::Json variables;  // as sent, sorted by key
    std::string prompts;  // what standard output starts with
  };
  // A prompt is built from the display name, the description in parentheses and the default in
  // brackets; parts the template lacks are left out, as in the password prompt.
  const std::string dbPrompt = "  Database name (First database) [app]: ";
  const std::string pwPrompt = "  Password: ";
  // A --var is split at its first "=" only: "password=a=b=c" gives the value "a=b=c", and "==w"
  // gives an empty key with the value "=w", which replaces the "v" set before it. A prompt appears
  // just for a required variable that no flag supplied. An answer left empty takes the default,
  // and a variable with neither answer nor default is not sent at all, so the run still succeeds.
  const Case cases[] = {
      {"all given; the last value wins; a value may hold \"=\"",
       {"--var", "password=a=b=c", "--var", "database_name=x", "--var", "database_name=y"},
       "",
       {{{"key", "database_name"}, {"value", "y"}}, {{"key", "password"}, {"value", "a=b=c"}}},
       "\n  ✓ Template postgres deployed: mydb\n"},
      {"typed ahead, trimmed",
       {},
       "  shop \n hunter2\t\n",
       {{{"key", "database_name"}, {"value", "shop"}}, {{"key", "password"}, {"value", "hunter2"}}},
       dbPrompt + pwPrompt + "\n  ✓"},
      {"empty answer takes the default; end of input leaves the rest unsent",
       {},
       "\n",
       {{{"key", "database_name"}, {"value", "app"}}},
       dbPrompt + pwPrompt + "\n  ✓"},
      {"white space as Unicode defines it is trimmed",
       {},
       "\u00a0shop\u2003\n\u3000hunter2\u0085\n",
       {{{"key", "database_name"}, {"value", "shop"}}, {{"key", "password"}, {"value", "hunter2"}}},
       dbPrompt + pwPrompt + "\n  ✓"},
      {"a --var with an empty key is split at its first \"=\" too",
       {"--var", "=v", "--var", "==w", "--var", "password=p", "--var", "database_name=d"},
       "",
       {{{"key", ""}, {"value", "=w"}},
        {{"key", "database_name"}, {"value", "d"}},
        {{"key", "password"}, {"value", "p"}}},
       "\n  ✓ Template postgres deployed: mydb\n"},
      {"last answer without a line feed; unknown keys are sent too",
       {"--var", "extra=1"},
       "\nsecret",
       {{{"key", "database_name"}, {"value", "app"}},
        {{"key", "extra"}, {"value", "1"}},
        {{"key", "password"}, {"value", "secret"}}},
       dbPrompt + pwPrompt + "\n  ✓"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<std::string> args = {"--name", "mydb"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto [r, input] = deploy(args, c.input);
    ASSERT_EQ(r.status, 0) << r.err;
    // The typed text is not echoed into the output, so consecutive prompts stand on one line with
    // nothing between them.
    EXPECT_EQ(r.out.substr(0, c.prompts.size()), c.prompts) << r.out;
    // The list is compared as a whole and in key order, so this also shows that the optional
    // "storage_gi" is never sent unasked.
    EXPECT_EQ(input["variables"], c.variables) << input.dump();
    // Without --region the member is absent from the request, not sent as an empty list.
    EXPECT_EQ(input.count("regions"), 0u);
  }
}

TEST_F(TemplateDeployTest, TheRequestAndWhatWasCreated) {
  // The environment supplies the scope here, and both names must reach the request: the workspace
  // as "workspaceSlug", the project as "project".
  env.vars["ORVEX_WORKSPACE"] = "team";
  env.vars["ORVEX_PROJECT"] = "data";
  auto [r, input] = deploy({"--name", "mydb", "--region", "us-east-1", "--var", "password=p",
                            "--var", "database_name=d"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(input, sys::parseJSON(R"({"template":"postgres","name":"mydb","workspaceSlug":"team",
    "project":"data","regions":["us-east-1"],"variables":[{"key":"database_name","value":"d"},
    {"key":"password","value":"p"}]})"));
  EXPECT_EQ(r.out.rfind("\n  ✓ Template postgres deployed: mydb\n\n╭", 0), 0u) << r.out;
  // The address is the second endpoint's; the first has only an internal one.
  EXPECT_NE(r.out.find("│ mydb     │ ◐ deploying  │ https://mydb.example  │"), std::string::npos)
      << r.out;
  // Labels are padded to 20 characters, wide ones included (not to 20 columns).
  EXPECT_NE(r.out.find("\n\n  Outputs\n  Connection URL       postgres://u:s3cret@h\n"
                       "  地域 Region            eu\n\n"
                       "  orvex service mydb                     Check status and endpoints\n"
                       "  orvex service mydb --runtime-logs 20   View logs\n\n"),
            std::string::npos)
      << r.out;
}

TEST_F(TemplateDeployTest, ResultsWithoutServicesOrOutputs) {
  platform->respond("listProjects", {{"projectList", {{"nodes", {}}}}});
  expectCatalogue();
  // A service with just an internal address gets a dash in the URL column, and the internal
  // address is not shown in its place.
  sys::Json noEndpoint = {
      {"name", "mydb"}, {"status", "active"}, {"endpoints", {{{"internalEndpoint", "x:1"}}}}};
  platform->respond("deployTemplate", {{"templateDeploy", {{"services", {noEndpoint}}}}});
  InProcessResult r = run({"template", "deploy", "postgres", "--name", "mydb", "--var",
                           "database_name=a", "--var", "password=b"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("│ mydb     │ ● active  │ —         │"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Outputs"), std::string::npos);

  platform->respond("listProjects", {{"projectList", {{"nodes", {}}}}});
  expectCatalogue();
  // The answer lacks both lists. Only the success line is printed: no table, no Outputs heading
  // and no follow-up commands.
  platform->respond("deployTemplate", {{"templateDeploy", {{"templateInstanceId", "t"}}}});
  r = run({"template", "deploy", "postgres", "--name", "mydb", "--var", "database_name=a", "--var",
           "password=b"});
  EXPECT_EQ(r.out, "\n  ✓ Template postgres deployed: mydb\n\n");
}

// In JSON mode the prompts go to standard error: standard output is the result document alone.
TEST_F(TemplateDeployTest, JSONModeKeepsPromptsOffStandardOutput) {
  auto [r, input] = deploy({"--name", "mydb", "--json"}, "shop\npw\n");
  ASSERT_EQ(r.status, 0) << r.err;
  sys::Json result = sys::parseJSON(r.out);
  EXPECT_EQ(result["templateInstanceId"], "tpi_1");
  // The JSON result carries output values in full, as the human form does.
  EXPECT_EQ(result["outputs"][0]["value"], "postgres://u:s3cret@h");
  EXPECT_EQ(result["services"][0]["endpoints"][1].begin().key(), "name");
  // The comparison is exact, so in this mode the workspace line is left out too and the prompts
  // are all that standard error holds.
  EXPECT_EQ(r.err, "  Database name (First database) [app]:   Password: ");
  EXPECT_EQ(input["variables"][0]["value"], "shop");
}

TEST_F(TemplateDeployTest, BadInputStopsBeforeAnyRequest) {
  struct Case {
    const char* label;
    std::vector<std::string> args;
    std::string err;
  };
  // The usage text repeats the slug as typed, without looking it up. It stays plain text even with
  // --json, while a malformed --var is reported as a JSON object in that mode. The occurrence
  // number counts the --var flags alone, from 1, so the user can find the bad one without its text
  // being shown.
  const Case cases[] = {
      {"no name",
       {"template", "deploy", "postgres"},
       "Error: --name is required\n"
       "Usage: orvex template deploy postgres --name <instance-name> [--region REGION] "
       "[--var KEY=VALUE ...]\n\n"
       "Run \"orvex template info postgres\" to see available variables.\n"},
      {"no name, json",
       {"template", "deploy", "redis", "--json"},
       "Error: --name is required\n"
       "Usage: orvex template deploy redis --name <instance-name> [--region REGION] "
       "[--var KEY=VALUE ...]\n\n"
       "Run \"orvex template info redis\" to see available variables.\n"},
      {"a --var without \"=\" (its text may be a secret, so it is not repeated)",
       {"template", "deploy", "postgres", "--name", "db", "--var", "a=1", "--var", "hunter2"},
       "  ✕ Invalid --var (occurrence 2 of 2): expected KEY=VALUE\n"},
      {"a --var without \"=\", json",
       {"template", "deploy", "postgres", "--name", "db", "--var", "1", "--json"},
       "{\"error\":\"Invalid --var (occurrence 1 of 1): expected KEY=VALUE\"}\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    platform->respond("listProjects", {{"projectList", {{"nodes", {}}}}});
    // The fake platform is shared by all cases and keeps its requests, so the count before the run
    // is subtracted afterwards.
    size_t before = platform->requests().size();
    InProcessResult r = run(c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    // Human runs start standard error with a workspace line, which is cut off here. If the text
    // does not start that way, as in JSON mode, the next line puts the full text back.
    std::string err = r.err.substr(r.err.find('\n') + 1);  // after the hint line
    if (r.err.rfind("  ▸", 0) != 0) err = r.err;
    EXPECT_EQ(err, c.err);
    EXPECT_EQ(platform->requests().size() - before, 1u);  // the context check only
  }
}

// An answer past the line limit is no failure: the text read up to the limit answers, ending
// on a character's start, and the rest of its line answers nothing.
TEST_F(TemplateDeployTest, AnOverlongAnswerIsCutAtTheLimit) {
  // Of the 70000 letters the first 65536 are the answer. The other 4464 must be thrown away up to
  // the line feed, or they would become the password.
  const std::string long1 = std::string(70000, 'a') + "\n";
  // The limit falls between the two bytes of "é", so that character is dropped whole and 65535
  // letters remain, one byte short of the limit.
  const std::string long2 = std::string(65535, 'b') + "\u00e9" + std::string(10, 'b') + "\n";
  auto [r, input] = deploy({"--name", "db"}, long1 + long2);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(input["variables"],
            sys::Json({{{"key", "database_name"}, {"value", std::string(65536, 'a')}},
                       {{"key", "password"}, {"value", std::string(65535, 'b')}}}));
}

// The flag reports whether the line read was closed by a line feed, and this holds for a line that
// was cut as well. That lets a caller tell a finished answer from input that simply stopped.
TEST(ReadAnswerLineTest, LongLinesAnswerWithWhatWasRead) {
  std::istringstream in(std::string(70000, 'x') + "\nnext\n" + std::string(65537, 'y'));
  bool ended = false;
  EXPECT_EQ(cmd::readAnswerLine(in, ended), std::string(65536, 'x'));
  EXPECT_TRUE(ended);
  // Getting "next" here proves that the unread end of the long first line was consumed by the call
  // before.
  EXPECT_EQ(cmd::readAnswerLine(in, ended), "next");
  // One letter over the limit and no line feed: the text is cut at 65536 and the flag turns false.
  EXPECT_EQ(cmd::readAnswerLine(in, ended), std::string(65536, 'y'));
  EXPECT_FALSE(ended);
  // The surplus letter is gone too, so a read at the end of input gives an empty text and not "y".
  EXPECT_EQ(cmd::readAnswerLine(in, ended), "");
}

// Unknown variable names are not checked locally: "extra" is sent, and the platform's refusal
// becomes the error. Both required variables are given, so no prompt is printed, and the success
// line must not appear before the answer is in.
TEST_F(TemplateDeployTest, PlatformRefusalIsTheRunsFailure) {
  platform->respond("listProjects", {{"projectList", {{"nodes", {}}}}});
  expectCatalogue();
  platform->respondError("deployTemplate", "template \"postgres\" has no variable \"extra\"");
  InProcessResult r = run({"template", "deploy", "postgres", "--name", "db", "--var", "extra=1",
                           "--var", "database_name=a", "--var", "password=b"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("  ✕ input: template \"postgres\" has no variable \"extra\"\n"),
            std::string::npos)
      << r.err;
}

// The platform may echo the request: a password or sensitive value, from --var or typed at a
// prompt, stays out of the failure shown; other values are the user's own words and stay.
TEST_F(TemplateDeployTest, SecretValuesStayOutOfTheFailure) {
  // The token's type is plain "string", so only its sensitive flag can cause it to be hidden,
  // while the password is hidden for its type alone. Between them the two cover both conditions.
  sys::Json withToken = postgres();
  withToken["variables"].push_back(
      {{"key", "token"}, {"type", "string"}, {"sensitive", true}, {"required", false}});
  // The refusal quotes all three values. Only the two secret ones may be replaced with "***";
  // "shop01" has to survive, which shows that the message is not blanked as a whole.
  const std::string echo =
      R"(bad input {"database_name":"shop01","password":"hunter22","token":"tok-9876"})";
  for (bool json : {false, true}) {
    SCOPED_TRACE(json ? "json" : "human");
    platform->respond("listProjects", {{"projectList", {{"nodes", {}}}}});
    expectCatalogue(catalogue({withToken}));
    platform->respondError("deployTemplate", echo);
    // The token comes from a flag and the other two values from the prompts, so values from both
    // sources must be known when the failure is printed.
    std::vector<std::string> args = {"template", "deploy", "postgres",      "--name",
                                     "db",       "--var",  "token=tok-9876"};
    if (json) args.push_back("--json");
    InProcessResult r = run(args, "shop01\nhunter22\n");
    EXPECT_EQ(r.status, 1);
    const std::string hidden =
        R"(input: bad input {"database_name":"shop01","password":"***","token":"***"})";
    if (json) {
      // In JSON mode the prompts come before the error object on standard error. The search finds
      // the "error" key and steps back to the brace that opens its object; the braces inside the
      // message come later and are not hit.
      std::string failure = r.err.substr(r.err.rfind('{', r.err.find("\"error\"")));
      EXPECT_EQ(sys::parseJSON(failure)["error"], hidden + "\n") << r.err;
    } else {
      EXPECT_NE(r.err.find("  ✕ " + hidden + "\n"), std::string::npos) << r.err;
    }
    // These two searches cover all of standard error, so a secret printed outside the failure
    // message would be caught as well.
    EXPECT_EQ(r.err.find("hunter22"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("tok-9876"), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace orvex::testsupport
