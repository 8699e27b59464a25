// The secret commands in-process against a fake platform: what each sends, prints and
// returns, and that no value leaves through a failure.
#include <gtest/gtest.h>

#include "cmd/sent_values.h"
#include "support/in_process.h"

namespace orvex::testsupport {
namespace {

// Runs the set, import, list, delete and unset commands in this process and compares the request
// the fake platform received, the two output streams and the exit status with fixed expectations.
// A test queues the answers its run will use, calls run, then reads the result and, where the
// payload matters, the last request sent. The fake's record of requests lasts for the whole test,
// so several runs in one test add to it. Hiding of values is tested twice: through whole commands,
// and at the end on the function that rewrites the text.
class SecretCommandsTest : public InProcessTest {
 protected:
  // The pre-run hook's check of the configured context.
  void contextChecked() {
    // The slug has to be web because one run below passes --project web, and a configured project
    // that is missing from this list fails the run.
    platform->respond("listProjects", {{"projectList", {{"nodes", {{{"slug", "web"}}}}}}});
  }
  // Queues the answer to one setSecrets request. Runs that must stop before sending do not call
  // this.
  void setAccepted() {
    platform->respond("setSecrets", {{"serviceSetSecrets", {{"name", "myapi"}}}});
  }
  // Takes the newest request of that operation, so a second run in the same test sees its own
  // input. At least one must have been sent, which is why callers assert a zero status first.
  sys::Json lastInput(const std::string& operation) const {
    return platform->sent(operation).back()["variables"]["input"];
  }
};

TEST_F(SecretCommandsTest, SetSendsThePairsExactlyAsGiven) {
  contextChecked();
  setAccepted();
  // The split is at the first "=" and nothing is trimmed: "A==1" gives key A with value "=1", " K
  // = v " keeps its spaces on both sides, "E=" has an empty value and "=x" an empty key.
  InProcessResult r = run({"secret", "set", "myapi", "A==1", " K = v ", "E=", "=x", "A=2"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The count is of pairs, not of distinct keys: A is given twice and both are sent, in the order
  // typed, which makes 5.
  EXPECT_EQ(r.out, "\n  ✓ Set 5 variable(s) on myapi\n\n");
  // Nothing configured: no project or workspace, and no replace field at all.
  EXPECT_EQ(lastInput("setSecrets"), sys::parseJSON(R"({"name": "myapi", "envVars": [
      {"key": "A", "value": "=1"}, {"key": " K ", "value": " v "}, {"key": "E", "value": ""},
      {"key": "", "value": "x"}, {"key": "A", "value": "2"}]})"));

  contextChecked();
  setAccepted();
  // The plural command name and --json ahead of the command must work as well. Workspace, project
  // and replace appear in the input once they are given, unlike in the run above.
  r = run(
      {"--json", "secrets", "set", "myapi", "A=1", "--replace", "-w", "team", "--project", "web"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "{\n  \"service\": \"myapi\",\n  \"set\": 1\n}\n");
  EXPECT_EQ(lastInput("setSecrets"), sys::parseJSON(R"({"name": "myapi", "project": "web",
      "workspaceSlug": "team", "envVars": [{"key": "A", "value": "1"}], "replace": true})"));
}

// An argument without "=" may be a value typed without its key: the failure names its place.
TEST_F(SecretCommandsTest, SetRefusesAnArgumentWithoutAnEqualsSignAndSendsNothing) {
  contextChecked();
  // Places are counted from the service name: myapi is 1, "A=1" is 2 and the bad argument is 3.
  // The text must not repeat the argument itself.
  InProcessResult r = run({"secret", "set", "myapi", "A=1", "sk_live_51Hx"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "  ▸ workspace=default\n  ✕ Invalid format of argument 3 — use KEY=VALUE\n");
  // One bad argument refuses the whole set, so the valid A=1 is not sent on its own either.
  EXPECT_TRUE(platform->sent("setSecrets").empty());
  // With a service but no pairs the usage goes to standard output, while the status is still 1. No
  // answer is queued for this run.
  r = run({"secret", "set", "myapi"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("orvex secret set <service> KEY=VALUE [KEY=VALUE ...]"), std::string::npos)
      << r.out;
}

TEST_F(SecretCommandsTest, ImportReadsAFileOrStandardInput) {
  // Four lines give three variables: the comment is dropped, a key that merely begins with
  // "export" stays whole, the quotes around "two words" go, and the repeated B is kept as a second
  // entry.
  work.write(".env", "# comment\nexport_ok=1\nB='two words'\nB=again\n");
  contextChecked();
  setAccepted();
  InProcessResult r = run({"secret", "import", "myapi", "--file", work.str() + "/.env"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "\n  ✓ Imported 3 variable(s) into myapi\n\n");
  EXPECT_EQ(lastInput("setSecrets")["envVars"], sys::parseJSON(R"([{"key": "export_ok",
      "value": "1"}, {"key": "B", "value": "two words"}, {"key": "B", "value": "again"}])"));

  contextChecked();
  setAccepted();
  // Without --file the lines come from standard input, here with a carriage return before the
  // newline, and the result must count one variable.
  r = run({"env", "import", "myapi", "--replace", "--json"}, "X=1\r\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "{\n  \"imported\": 1,\n  \"service\": \"myapi\"\n}\n");
  EXPECT_EQ(lastInput("setSecrets")["replace"], true);
  EXPECT_EQ(r.err.find("Ctrl-D"), std::string::npos) << r.err;  // not a terminal: no word

  // From a terminal it says what it reads and how to end.
  inputIsTerminal = true;
  contextChecked();
  setAccepted();
  r = run({"secret", "import", "myapi"}, "X=1\n");
  ASSERT_EQ(r.status, 0) << r.err;
  // Searched for rather than compared whole, since the context line goes to standard error too.
  EXPECT_NE(r.err.find("  Reading KEY=VALUE lines until end of input (Ctrl-D on a line of its "
                       "own)\n"),
            std::string::npos)
      << r.err;
  // Put back before the failure table, whose exact comparison of standard error leaves no room for
  // the reading notice.
  inputIsTerminal = false;

  struct Case {
    const char* label;
    std::vector<std::string> args;
    std::string input;
    std::string err;
  };
  // The long line holds 70002 bytes against a limit of 65536, and is reported by its line number
  // without its content.
  const Case failures[] = {
      {"only comments",
       {"secret", "import", "myapi"},
       "# a\n\n  \n",
       "No variables found in input"},
      {"missing file",
       {"secret", "import", "myapi", "--file", "/nonexistent/.env"},
       "",
       "cannot read env file /nonexistent/.env: No such file or directory"},
      {"long line",
       {"secret", "import", "myapi"},
       "A=" + std::string(70000, 'v') + "\n",
       "line 1 is longer than 64 KiB"},
  };
  for (const Case& c : failures) {
    SCOPED_TRACE(c.label);
    contextChecked();
    r = run(c.args, c.input);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "  ▸ workspace=default\n  ✕ " + c.err + "\n");
  }
  // The three successful imports above account for all three requests: the file, the piped input
  // and the terminal. A failed import that still sent something would raise the count.
  EXPECT_EQ(platform->sent("setSecrets").size(), 3u);
}

TEST_F(SecretCommandsTest, ListShowsTheValues) {
  // Builds the listServices answer around a list of variables, as the list command reads them from
  // the service record and has no request of its own for them.
  auto service = [](sys::Json vars) {
    return sys::Json{
        {"serviceList",
         {{"nodes", {{{"id", "s1"}, {"name", "myapi"}, {"envVars", std::move(vars)}}}}}}};
  };
  // The second entry has an empty value, which must still be printed as "A=". The cases reuse it
  // as two[1] to make a list of one.
  const sys::Json two = sys::parseJSON(
      R"([{"key": "DATABASE_URL", "value": "postgres://u:pw@db/app"}, {"key": "A", "value": ""}])");
  struct Case {
    const char* label;
    std::vector<std::string> args;
    sys::Json vars;
    std::string out;
  };
  // Covers the singular "1 variable" and the two empty forms: a sentence for people, and [] for
  // JSON so that a reader still gets a list.
  const Case cases[] = {
      {"two",
       {"secret", "list", "myapi"},
       two,
       "\n  DATABASE_URL=postgres://u:pw@db/app\n  A=\n  2 variables\n\n"},
      {"one", {"secrets", "list", "myapi"}, {two[1]}, "\n  A=\n  1 variable\n\n"},
      {"none", {"env", "list", "myapi"}, sys::Json::array(), "  No environment variables\n"},
      {"json",
       {"secret", "list", "myapi", "--json"},
       {two[1]},
       "[\n  {\n    \"key\": \"A\",\n    \"value\": \"\"\n  }\n]\n"},
      {"json none", {"secret", "list", "myapi", "--json"}, sys::Json::array(), "[]\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    contextChecked();
    platform->respond("listServices", service(c.vars));
    InProcessResult r = run(c.args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.out);
  }
  contextChecked();
  platform->respond("listServices", service(two));
  // The answer holds myapi alone, so the lookup finds nothing. The quote inside the name comes out
  // escaped in the message.
  InProcessResult r = run({"secret", "list", "my\"api"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "  ▸ workspace=default\n  ✕ Service \"my\\\"api\" not found\n");
}

TEST_F(SecretCommandsTest, DeleteAndUnset) {
  struct Case {
    std::vector<std::string> args;
    sys::Json keys;
    std::string out;
  };
  // delete takes several keys and reports a number, unset takes one and reports its name, in JSON
  // too: "removed" is 1 for the first and "A" for the second. A repeated key is sent twice and
  // counted twice.
  const Case cases[] = {
      {{"secret", "delete", "myapi", "A", "A"},
       {"A", "A"},
       "\n  ✓ Removed 2 variable(s) from myapi\n\n"},
      {{"secret", "delete", "myapi", "A", "--json"},
       {"A"},
       "{\n  \"removed\": 1,\n  \"service\": \"myapi\"\n}\n"},
      {{"secret", "unset", "myapi", "A"}, {"A"}, "\n  ✓ Removed A from myapi\n\n"},
      {{"secret", "unset", "myapi", "A", "--json"},
       {"A"},
       "{\n  \"removed\": \"A\",\n  \"service\": \"myapi\"\n}\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    contextChecked();
    // The expected keys are stated along with the answer, because the loop has no assertion of its
    // own on the request.
    platform->respondTo("deleteSecrets", {{"input", {{"name", "myapi"}, {"keys", c.keys}}}},
                        {{"serviceDeleteSecrets", {{"name", "myapi"}}}});
    InProcessResult r = run(c.args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.out);
  }
  contextChecked();
  platform->respondError("deleteSecrets", "service \"myapi\" not found");
  InProcessResult r = run({"secret", "unset", "myapi", "A"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "  ▸ workspace=default\n  ✕ input: service \"myapi\" not found\n\n");
}

// A platform or a proxy may echo the request in its failure; the value never reaches the
// user's screen, a log of standard error or a JSON failure. Short values are left alone.
TEST_F(SecretCommandsTest, FailuresNeverCarryAValue) {
  // Quotes, a newline and a control character make the JSON form differ from the raw one, so
  // hiding one form would leave the other readable.
  const std::string secret = "p@ss \"word\"\n\x01";
  const std::string echoed = sys::encodeJSON(sys::Json(secret));  // quoted, escaped
  for (bool json : {false, true}) {
    SCOPED_TRACE(json ? "json" : "human");
    contextChecked();
    // The body carries the value raw, as a JSON string and inside a JSON object. The "=1" holds
    // the one-character value of N, which is too short to be hidden.
    platform->respondRaw("setSecrets", 400,
                         "bad request: " + secret + " / " + echoed + " / =1 / " +
                             std::string("{\"value\":") + echoed + "}");
    std::vector<std::string> args = {"secret", "set", "myapi", "TOKEN=" + secret, "N=1"};
    if (json) args.push_back("--json");
    InProcessResult r = run(args);
    EXPECT_EQ(r.status, 1);
    // Fragments are searched for, not the whole secret, so a value that is hidden in part fails as
    // well.
    EXPECT_EQ(r.err.find("p@ss"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("word"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("returned error 400"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("=1"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
  contextChecked();
  platform->respondError("setSecrets", "invalid value sk_live_51HxYz for key TOKEN");
  // The input has the value in quotes and the platform echoes it without them, so hiding must use
  // the value as parsed. The key TOKEN stays readable.
  InProcessResult r = run({"secret", "import", "myapi"}, "TOKEN=\"sk_live_51HxYz\"\n");
  EXPECT_EQ(r.err, "  ▸ workspace=default\n  ✕ input: invalid value *** for key TOKEN\n\n");
}

// Values that are everyday words must not take the failure's own words with them, nor the
// upgrade hint that those words call for.
TEST_F(SecretCommandsTest, HidingKeepsTheFailureReadableAndItsHint) {
  for (bool json : {false, true}) {
    SCOPED_TRACE(json ? "json" : "human");
    contextChecked();
    platform->respondRaw("setSecrets", 422, "error: data rejected");
    std::vector<std::string> args = {"secret", "set", "myapi", "A=error", "B=data"};
    if (json) args.push_back("--json");
    InProcessResult r = run(args);
    EXPECT_EQ(r.status, 1);
    // The plain body arrives wrapped in a GraphQL-shaped error. "error" before 422 and the keys
    // "data" and "errors" stay, while the same words inside the message become ***.
    const std::string text =
        R"(returned error 422: {"data":null,"errors":[{"message":"***: *** rejected"}]})";
    if (json) {
      // Parsing all of standard error also proves that no context line is mixed in with --json.
      // The hint has a field of its own there.
      sys::Json failure = sys::parseJSON(r.err);
      EXPECT_EQ(failure["error"], text) << r.err;
      EXPECT_FALSE(failure["update_hint"].empty()) << r.err;
    } else {
      EXPECT_EQ(r.err.substr(0, r.err.find("\n\n")), "  ▸ workspace=default\n  ✕ " + text);
      EXPECT_NE(r.err.find("Hint: your CLI may be older than the API schema."), std::string::npos)
          << r.err;
    }
  }
  // A value that is itself a schema-mismatch marker is hidden, and the hint still shows.
  contextChecked();
  platform->respondError("setSecrets", "Bad value \"did you mean\"");
  InProcessResult r = run({"secret", "set", "myapi", "A=did you mean"});
  // The shown text has lost the marker, so the hint has to be decided from the message as it was
  // received.
  EXPECT_EQ(r.err.substr(0, r.err.find("\n\n")),
            "  ▸ workspace=default\n  ✕ input: Bad value \"***\"");
  EXPECT_NE(r.err.find("Hint:"), std::string::npos) << r.err;
}

TEST(WithoutValuesTest, HidesAValueWhereItStandsWhole) {
  struct Case {
    const char* label;
    std::string message;
    std::vector<std::string> values;
    std::string hidden;
  };
  // Each word can also be part of the failure's own frame or of a longer word, which is what makes
  // hiding them by plain replacement wrong.
  const std::vector<std::string> words = {"error", "data", "null", "info", "production"};
  // Three characters stay and four are hidden. A hyphen joins words, so "error-prone" is kept. In
  // "x*x***" the first replacement gives "x****", which holds the value again, so a second one
  // gives "****". A bare number that equals a value becomes the string "***", which keeps the JSON
  // well formed.
  const Case cases[] = {
      {"raw, twice", "a s3cret b s3cret", {"s3cret"}, "a *** b ***"},
      {"short values stay", "line 12: bad", {"1", "bad"}, "line 12: bad"},
      {"JSON once", R"({"v":"a\"b<c"})", {"a\"b<c"}, R"({"v":"***"})"},
      {"our JSON", R"({"v":"a\u0026bc"})", {"a&bc"}, R"({"v":"***"})"},
      {"JSON twice", R"(x \"x\\\"yz\")", {"x\"yz"}, R"(x \"***\")"},
      {"longest first", "abcdef abcd", {"abcd", "abcdef"}, "*** ***"},
      {"formed again by a replacement", "x*x***", {"x***"}, "****"},
      {"words that hold a value stay", "errors, error-prone, terror; error.", words,
       "errors, error-prone, terror; ***."},
      {"status start, keys and literals stay",
       R"(returned error 422: {"data":null,"errors":[{"message":"error"}]})", words,
       R"(returned error 422: {"data":null,"errors":[{"message":"***"}]})"},
      {"echoed in message and extensions",
       R"(returned error 422: {"data":null,"errors":[{"message":"invalid value \"production\" for info, see errors","extensions":{"code":"BAD_USER_INPUT","echo":{"value":"error"},"errors":["data","a data b"]}}]})",
       words,
       R"(returned error 422: {"data":null,"errors":[{"message":"invalid value \"***\" for ***, see errors","extensions":{"code":"BAD_USER_INPUT","echo":{"value":"***"},"errors":["***","a *** b"]}}]})"},
      {"a request body echoed inside a message",
       R"({"message":"bad body {\"envVars\":[{\"key\":\"A\",\"value\":\"s3<ret\"}]}"})",
       {"s3<ret"},
       R"({"message":"bad body {\"envVars\":[{\"key\":\"A\",\"value\":\"***\"}]}"})"},
      {"platform error lines keep their start",
       "input: input is bad\ninput:3: x input\n",
       {"input"},
       "input: *** is bad\ninput:3: x ***\n"},
      {"a value across lines", "bad: two\nlines.", {"two\nlines"}, "bad: ***."},
      {"a number that is a value, and one that is not",
       R"({"pin":123456,"n":[1234567]})",
       {"123456"},
       R"({"pin":"***","n":[1234567]})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(cmd::withoutValues(c.message, c.values), c.hidden);
  }
}

// Servers and proxies echo a value in the escapes a JSON writer may use: only non-ASCII
// escaped, every character escaped, "/" as "\/", and again when their JSON is quoted.
TEST(WithoutValuesTest, HidesTheEscapedSpellingsOfAValue) {
  struct Case {
    const char* label;
    std::string message;
    std::string value;
    std::string hidden;
  };
  const Case cases[] = {
      {"non-ASCII escaped", R"(bad password p\u00e4ssw\u00f6rd.)", "pässwörd", "bad password ***."},
      {"upper-case hex digits", R"(bad p\u00E4ssw\u00F6rd)", "pässwörd", "bad ***"},
      {"slash escaped", R"(cannot reach postgres:\/\/app:pw@host\/db (refused))",
       "postgres://app:pw@host/db", "cannot reach *** (refused)"},
      {"every character escaped", R"(invalid \u0073\u0033\u0063\u0072\u0065\u0074 given)", "s3cret",
       "invalid *** given"},
      {"some characters escaped", R"(invalid s\u0033cr\u0065t given)", "s3cret",
       "invalid *** given"},
      {"a surrogate pair past U+FFFF", R"(bad key\ud83d\udd11xyz)", "key🔑xyz", "bad ***"},
      {"quoted JSON, escaped twice", R"(bad body {\"dsn\":\"postgres:\\\/\\\/app:pw@h\\u00e4st\"})",
       "postgres://app:pw@häst", R"(bad body {\"dsn\":\"***\"})"},
      {"escaped three times", R"(x a\\\\\\\"\\\\u00e4bcd\\\\\\\\ y)", "a\"äbcd\\", "x *** y"},
      {"a byte that is no UTF-8, replaced",
       "bad ab\\ufffdcd and ab\xEF\xBF\xBD"
       "cd",
       "ab\xFF"
       "cd",
       "bad *** and ***"},
      {"after an escaped line feed or tab", R"(bad value:\ns3cret\ts3cret\u000as3cret)", "s3cret",
       R"(bad value:\n***\t***\u000a***)"},
      {"after an escaped backslash and an n it stays", R"(dir C:\\ns3cret)", "s3cret",
       R"(dir C:\\ns3cret)"},
      {"after an escaped letter it stays", R"(\u0078s3cret)", "s3cret", R"(\u0078s3cret)"},
      {"glued to a word it stays", R"(p\u00e4ssw\u00f6rds xs\u0033cret)", "pässwörd",
       R"(p\u00e4ssw\u00f6rds xs\u0033cret)"},
      {"glued to a word it stays, escaped", R"(xs\u0033cret s\u0033cret_)", "s3cret",
       R"(xs\u0033cret s\u0033cret_)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(cmd::withoutValues(c.message, {c.value}), c.hidden);
  }
}

}  // namespace
}  // namespace orvex::testsupport
