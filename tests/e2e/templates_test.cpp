// Templates as a process against the emulator: the catalogue, one template's details, and
// deployments with variables from flags, from a pipe and typed at a terminal, human and JSON.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "support/emulator.h"
#include "support/process.h"

namespace orvex::testsupport {
namespace {

using Ops = std::vector<std::string>;

// Runs the command-line program as a child process and checks both ends: what it prints and exits
// with, and what reached the emulator. Tests that care about the order of requests go through
// operationsOf, which runs the command, fills in the ProcessResult and returns the operations
// sent; the helpers here then read the deployment back from the emulator's log and state. Both
// helpers for sent data expect exactly one deployTemplate in that log, so they belong after a
// single deployment. Comparing whole operation lists also catches a request that is extra, missing
// or out of order.
class TemplatesTest : public EmulatorTest {
 protected:
  // The input object of the one deployTemplate request.
  sys::Json sentInput() const {
    // A helper that returns a value cannot use ASSERT, so a wrong count is recorded here and
    // execution goes on. The test for an empty list below therefore has to stand before the index.
    sys::Json sent = emulator().requests("deployTemplate");
    EXPECT_EQ(sent.size(), 1u);
    return sent.empty() ? sys::Json() : sent[0]["variables"]["input"];
  }

  // The variables sent, as a map.
  sys::Json sentVariables() const {
    // The request carries a list of key and value pairs. Folding it into an object lets tests
    // compare without regard to order; an input with no variables gives an empty object, and a key
    // sent twice would show only its last value.
    sys::Json values = sys::Json::object();
    for (const sys::Json& v : sentInput().value("variables", sys::Json::array())) {
      values[v["key"].get<std::string>()] = v["value"];
    }
    return values;
  }

  // Reads the emulator's own state rather than the program's output, so it shows whether a
  // deployment really created something.
  std::vector<std::string> serviceNames() const {
    std::vector<std::string> names;
    // The loop walks a part of this value, so it is held in a local that outlives the loop.
    sys::Json state = emulator().state();
    for (const sys::Json& s : state["services"]) names.push_back(s["name"]);
    return names;
  }
};

TEST_F(TemplatesTest, TheCatalogueAndItsSearch) {
  ProcessResult r;
  EXPECT_EQ(operationsOf({"template"}, r), Ops{"listTemplates"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "  ▸ workspace=default\n");
  EXPECT_NE(r.out.find("│ SLUG "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("│ wordpress "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  3 templates\n"), std::string::npos) << r.out;
  // Without a search word the variable is sent as null, not as an empty string.
  EXPECT_EQ(emulator().requests("listTemplates")[0]["variables"]["search"], nullptr);

  EXPECT_EQ(operationsOf({"templates", "cache", "--json"}, r), Ops{"listTemplates"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Index 0 is read again after a second listing, so this relies on the log holding only the
  // latest run's requests.
  EXPECT_EQ(emulator().requests("listTemplates")[0]["variables"]["search"], "cache");
  sys::Json found = sys::Json::parse(r.out);
  ASSERT_EQ(found.size(), 1u) << r.out;
  // The word "cache" is not in the slug "redis", so the search has to look at more than slugs.
  EXPECT_EQ(found[0]["slug"], "redis");
  EXPECT_EQ(found[0]["outputs"][0]["label"], "Redis URL");

  r = runOrvex({"template", "no-such-thing"});
  EXPECT_EQ(r.out, "  No templates found\n");
}

TEST_F(TemplatesTest, InfoOfOneTemplate) {
  ProcessResult r;
  // Details need no operation of their own: they are picked out of the same listing the catalogue
  // uses.
  EXPECT_EQ(operationsOf({"template", "info", "wordpress"}, r), Ops{"listTemplates"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("site_title         string, required — Site title"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("                     default: admin@example.com"), std::string::npos);
  EXPECT_NE(r.out.find("db                 mysql:8  512Mi  0.5 vCPU"), std::string::npos);
  // The suggested command names the instance "my" plus the slug and gives a placeholder for
  // site_title alone. The other required variable, admin_email, has a default, so the line ends
  // without it.
  EXPECT_NE(r.out.find("  orvex template deploy wordpress --name mywordpress --var "
                       "site_title=value\n\n"),
            std::string::npos)
      << r.out;

  r = runOrvex({"template", "info", "redis", "--json"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(sys::Json::parse(r.out)["variables"][1]["options"].size(), 3u);

  // Slugs are matched with their case: "redis" is found just above, "Redis" is not. The listing is
  // still requested, since only its answer can tell that the name is unknown.
  EXPECT_EQ(operationsOf({"template", "info", "Redis"}, r), Ops{"listTemplates"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "  ▸ workspace=default\n  ✕ Template \"Redis\" not found\n");
}

TEST_F(TemplatesTest, DeployWithVariablesFromFlags) {
  ProcessResult r;
  EXPECT_EQ(operationsOf({"template", "deploy", "postgres", "--name", "mydb", "-w", "demo",
                          "--project", "backend", "--region", "us-east-1", "--var",
                          "database_name=shop", "--var", "storage_gi=20"},
                         r),
            (Ops{"listProjects", "listTemplates", "deployTemplate"}));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  sys::Json input = sentInput();
  EXPECT_EQ(input["workspaceSlug"], "demo");
  EXPECT_EQ(input["project"], "backend");
  // A single --region still travels as a list of one.
  EXPECT_EQ(input["regions"], sys::Json::parse(R"(["us-east-1"])"));
  // Values are sent as strings whatever they look like: 20 from the flag arrives as "20", not as a
  // number.
  EXPECT_EQ(sentVariables(), sys::Json::parse(R"({"database_name":"shop","storage_gi":"20"})"));

  // rfind with position 0 can match only at the very start, so this is a prefix test: nothing may
  // be printed before the blank line and the success message.
  EXPECT_EQ(r.out.rfind("\n  ✓ Template postgres deployed: mydb\n\n╭", 0), 0u) << r.out;
  // The command returns while the service is still deploying; it does not wait for it to become
  // active.
  EXPECT_NE(r.out.find("│ mydb     │ ◐ deploying  │ —  "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\n  Outputs\n  Host                 mydb.backend.internal\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("  Database             shop\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  orvex service mydb --runtime-logs 20   View logs\n\n"),
            std::string::npos);
  std::vector<std::string> names = serviceNames();
  EXPECT_NE(std::find(names.begin(), names.end(), "mydb"), names.end());
}

// Required variables still missing are asked for; lines typed ahead answer them in turn, and
// the end of input takes the default.
TEST_F(TemplatesTest, PromptsReadFromAPipe) {
  ProcessResult r;
  // The piped input answers one prompt only. "  My Blog  " loses its outer spaces before it is
  // sent, and the second prompt meets the end of input.
  EXPECT_EQ(
      operationsOf({"template", "deploy", "wordpress", "--name", "blog"}, r, {}, "  My Blog  \n"),
      (Ops{"listProjects", "listTemplates", "deployTemplate"}));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Piped input is not echoed, so the second prompt follows the first on the same line. The line
  // break before the check mark is the one that opens the deployment report, as in the run with
  // flags.
  EXPECT_EQ(r.out.rfind("  Site title (Shown in the header of every page): "
                        "  Admin e-mail [admin@example.com]: \n  ✓ Template wordpress "
                        "deployed: blog\n",
                        0),
            0u)
      << r.out;
  EXPECT_EQ(sentVariables(),
            sys::Json::parse(R"({"admin_email":"admin@example.com","site_title":"My Blog"})"));
  // This template makes two services, each named after the instance with a suffix, where the
  // postgres one used the instance name alone.
  EXPECT_NE(r.out.find("│ blog-app  │"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("│ blog-db   │"), std::string::npos) << r.out;
}

// With --json, standard output is one JSON document even when variables are prompted for.
TEST_F(TemplatesTest, JSONModePromptsOnStandardError) {
  ProcessResult r;
  EXPECT_EQ(operationsOf({"--json", "template", "deploy", "wordpress", "--name", "blog"}, r, {},
                         "Blog\nme@example.com\n"),
            (Ops{"listProjects", "listTemplates", "deployTemplate"}));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Parsing the whole of standard output fails if a prompt or progress line slips into it.
  sys::Json result = sys::Json::parse(r.out);
  EXPECT_EQ(result["services"].size(), 2u);
  EXPECT_EQ(result["outputs"][2]["sensitive"], true);
  // From a pipe nothing is echoed: the prompts have no line ends of their own.
  EXPECT_EQ(r.err,
            "  Site title (Shown in the header of every page): "
            "  Admin e-mail [admin@example.com]: ");
  EXPECT_EQ(sentVariables()["admin_email"], "me@example.com");
}

TEST_F(TemplatesTest, FailuresAndRefusals) {
  struct Case {
    const char* label;
    std::vector<std::string> args;
    // The exact requests show how far each run got. A --var without "=" stops before the templates
    // are fetched, while an unknown variable goes out with deployTemplate and is refused by the
    // answer.
    Ops operations;
    // Looked for as a part of standard error, so a case may give just the fragment that matters.
    std::string message;
  };
  const Case cases[] = {
      {"no name", {"template", "deploy", "redis"}, {"listProjects"}, "Error: --name is required\n"},
      {"unknown template",
       {"template", "deploy", "mysql", "--name", "db"},
       {"listProjects", "listTemplates"},
       "  ✕ Template \"mysql\" not found\n"},
      {"--var without \"=\"",
       {"template", "deploy", "redis", "--name", "c", "--var", "maxmemory_policy"},
       {"listProjects"},
       "  ✕ Invalid --var (occurrence 1 of 1): expected KEY=VALUE\n"},
      {"unknown variable",
       {"template", "deploy", "redis", "--name", "c", "--var", "colour=blue"},
       {"listProjects", "listTemplates", "deployTemplate"},
       "template \"redis\" has no variable \"colour\""},
      {"a value the template does not allow",
       {"template", "deploy", "redis", "--name", "c", "--var", "maxmemory_policy=lfu"},
       {"listProjects", "listTemplates", "deployTemplate"},
       "must be one of noeviction, allkeys-lru, volatile-lru"},
      {"an instance name in use",
       {"template", "deploy", "postgres", "--name", "maindb", "-w", "demo", "--project", "backend",
        "--var", "database_name=x"},
       {"listProjects", "listTemplates", "deployTemplate"},
       "already exists"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Counted afresh before each run, because the cases share one emulator. An equal count
    // afterwards shows that a refused deployment left no service behind, even where deployTemplate
    // was sent.
    size_t services = serviceNames().size();
    ProcessResult r;
    EXPECT_EQ(operationsOf(c.args, r), c.operations);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(serviceNames().size(), services);
  }

  // A failing platform: its answer is the run's failure, and the deployment is sent once.
  emulator().injectFault({{"operation", "deployTemplate"}, {"status", 500}, {"body", "oops"}});
  ProcessResult r;
  EXPECT_EQ(operationsOf({"template", "deploy", "redis", "--name", "c", "--json"}, r),
            (Ops{"listProjects", "listTemplates", "deployTemplate"}));
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(sys::Json::parse(r.err)["error"].get<std::string>().find("500"), std::string::npos)
      << r.err;
}

// At a terminal, a secret variable is typed without echo; the others show as typed.
TEST_F(TemplatesTest, PromptsAtATerminalHideSecrets) {
  // Replaces the seed with one that holds a template with a plain and a sensitive variable,
  // neither with a default, so both must be typed. The API key set below has to be the one of this
  // user.
  emulator().reset(sys::Json::parse(R"({
    "users": [{"id": "u1", "username": "u", "email": "u@x.test", "apiKeys": ["orx_test_u1"],
               "defaultWorkspace": "w"}],
    "workspaces": [{"slug": "w", "name": "W", "members": [{"user": "u1", "role": "owner"}],
                    "projects": [{"slug": "default", "name": "Default", "default": true}]}],
    "templates": [{"slug": "vault", "name": "Vault",
      "variables": [{"key": "cluster", "type": "string", "name": "Cluster", "required": true},
                    {"key": "token", "type": "string", "name": "Root token", "required": true,
                     "sensitive": true}],
      "services": [{"key": "vault", "image": "vault:1"}],
      "outputs": [{"key": "c", "label": "Cluster", "value": "{var.cluster}"}]}]})"));
  Env env = orvexEnv();
  env["ORVEX_API_KEY"] = "orx_test_u1";
  // Built by hand instead of through runOrvex, because the process must be attached to a
  // pseudo-terminal; the working directory has to be set here too.
  ProcessOptions options =
      orvexCommand({"template", "deploy", "vault", "--name", "vlt"}, std::move(env));
  options.cwd = workdir_.str();
  PtyProcess pty(options);
  ASSERT_TRUE(pty.waitFor("  Cluster: ")) << pty.plainOutput();
  // Enter sends a carriage return on a terminal, not a line feed.
  pty.write("east-1\r");
  // The secret is written only once its prompt shows. Sent earlier, it could arrive while the
  // terminal still echoes and appear in the output.
  ASSERT_TRUE(pty.waitFor("  Root token: ")) << pty.plainOutput();
  pty.write("s3cr3t-t0ken\r");
  EXPECT_EQ(pty.wait(), 0) << pty.plainOutput();
  std::string shown = pty.plainOutput();
  // The Enter after the token is not echoed either, so a line break is printed in its place; the
  // second one opens the deployment report.
  EXPECT_NE(shown.find("  Cluster: east-1\n  Root token: \n\n  ✓ Template vault deployed: vlt\n"),
            std::string::npos)
      << shown;
  EXPECT_EQ(shown.find("s3cr3t"), std::string::npos) << shown;
  // Hiding the token affects only the display: it reaches the platform unchanged.
  EXPECT_EQ(sentVariables(), sys::Json::parse(R"({"cluster":"east-1","token":"s3cr3t-t0ken"})"));
}

}  // namespace
}  // namespace orvex::testsupport
