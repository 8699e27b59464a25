// The service lookup and the rule that picks the one address shown for a service.
#include <algorithm>

#include <gtest/gtest.h>

#include "cmd/fatal.h"
#include "cmd/services.h"
#include "sdk/client.h"
#include "sdk/records.h"
#include "support/in_process.h"

namespace orvex::cmd {
namespace {

// Builds a port whose name, number and internal address are fixed, so a case below varies just the
// three things the rule reads. No expected value holds "svc.internal:80", so a choice that fell
// back to the internal address would show up as a failure.
endpointPort port(const char* protocol, const char* visibility, const char* publicEndpoint) {
  return {.name = "p",
          .port = "80",
          .protocol = protocol,
          .visibility = visibility,
          .internalEndpoint = "svc.internal:80",
          .publicEndpoint = publicEndpoint};
}

// The rules are tried in turn over the whole port list: the custom domain, a public http port, a
// public tcp port, then the first port of whatever kind with a public address. A port with an
// empty public address is passed over at every step, and the result is "" when no rule yields.
TEST(PreferredServiceEndpointTest, FirstRuleThatYieldsWins) {
  struct Case {
    const char* label;
    std::vector<endpointPort> ports;
    std::string customDomain;
    std::string expected;
  };
  // Port order matters only within one rule. In "http beats an earlier tcp" the tcp port stands
  // first, yet the http rule runs before the tcp rule and wins. In the "exact words" case neither
  // port matches "http" with "public" exactly, so both reach the last rule and list order decides.
  const Case cases[] = {
      {"custom domain beats public http",
       {port("http", "public", "https://a.example")},
       "api.example.com",
       "https://api.example.com"},
      {"http beats an earlier tcp",
       {port("tcp", "public", "tcp.example:5432"), port("http", "public", "https://h.example")},
       "",
       "https://h.example"},
      {"tcp when no public http has one",
       {port("http", "public", ""), port("tcp", "public", "tcp.example:5432")},
       "",
       "tcp.example:5432"},
      {"private port only when nothing public",
       {port("http", "private", "https://private.example")},
       "",
       "https://private.example"},
      {"exact words: Public and HTTP fall to the last rule, first in order",
       {port("HTTP", "public", "https://upper.example"),
        port("http", "Public", "https://cap.example")},
       "",
       "https://upper.example"},
      {"nothing at all", {port("http", "public", "")}, "", ""},
      {"no ports", {}, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(preferredServiceEndpoint(c.ports, c.customDomain), c.expected);
  }
}

using ServiceLookupTest = testsupport::InProcessTest;

// Builds a listing answer from pairs of ID and name, in that order. The nodes start as an explicit
// array, so the order given is the order the lookup sees.
sys::Json serviceList(std::initializer_list<std::pair<const char*, const char*>> services) {
  sys::Json nodes = sys::Json::array();
  for (auto [id, name] : services) nodes.push_back({{"id", id}, {"name", name}});
  return {{"serviceList", {{"nodes", nodes}}}};
}

// The lookup is called directly on a context built here, not through a command run, so no pre-run
// check takes place and no project list has to be answered. Three outcomes are kept apart: found,
// not found, and a failed request.
TEST_F(ServiceLookupTest, TakesTheFirstExactNameInTheConfiguredScope) {
  std::istringstream in;
  std::ostringstream out, err;
  Context ctx(in, out, err);
  ctx.transport = platform;
  ctx.resolvedConfig.APIKey = kKey;
  ctx.resolvedConfig.APIURL = "http://127.0.0.1:1/graphql";

  // Nothing configured: no workspace is put in, both are sent as null.
  platform->respondTo("listServices", {{"ws", nullptr}, {"proj", nullptr}},
                      serviceList({{"s1", "API"}, {"s2", "api"}, {"s3", "api"}}));
  Result<std::optional<sdk::Service>> found = findServiceWithClientE(ctx, ctx.newClient(), "api");
  ASSERT_TRUE(found) << found.error().message();
  // The result has two layers: the outer one tells whether the request worked, the inner one
  // whether a service has the name. Both are asserted before the double dereference below, which
  // would be invalid on either kind of empty value.
  ASSERT_TRUE(found->has_value());
  // "API" differs in case, so s1 does not match; s2 and s3 share the exact name, and the first in
  // the platform's order is taken.
  EXPECT_EQ((*found)->ID, "s2");

  // With both settings filled in, the same lookup must send them as its scope instead of nulls.
  ctx.resolvedConfig.Workspace = "team";
  ctx.resolvedConfig.Project = "web";
  platform->respondTo("listServices", {{"ws", "team"}, {"proj", "web"}},
                      serviceList({{"s1", "api"}}));
  found = findServiceWithClientE(ctx, ctx.newClient(), "missing");
  // An absent name is a success with an empty optional, so callers must test for it themselves; no
  // error message is made at this level.
  ASSERT_TRUE(found);
  EXPECT_FALSE(found->has_value());

  platform->respondError("listServices", "workspace not found");
  found = findServiceWithClientE(ctx, ctx.newClient(), "api");
  ASSERT_FALSE(found);
  // The platform's message comes back with "input: " before it and a line feed after it. Callers
  // that print it need not add one.
  EXPECT_EQ(found.error().message(), "input: workspace not found\n");
  // The refusal is queued again because findService sends a request of its own. It reports the
  // failure by throwing, where the function above returns it.
  platform->respondError("listServices", "workspace not found");
  EXPECT_THROW(findService(ctx, "api"), Failure);
}

}  // namespace
}  // namespace orvex::cmd

namespace orvex::testsupport {
namespace {

// `orvex service`: the listing of one workspace and project, and across every workspace.
class ServiceListTest : public InProcessTest {
 protected:
  // The pre-run hook's check of the configured context, whose project list also names the
  // listing's projects.
  void contextChecked() { platform->respond("listProjects", projects()); }

  // The two IDs are what the services' projectId values are matched against, and the slugs are
  // what the tables show. "p9" is left out on purpose of the list, so kSite can stand for a
  // service whose project is unknown.
  static sys::Json projects() {
    return {{"projectList",
             {{"nodes",
               {{{"id", "p1"}, {"name", "Backend"}, {"slug", "backend"}},
                {{"id", "p2"}, {"name", "Web"}, {"slug", "web"}}}}}}};
  }
  static sys::Json services(const std::vector<sys::Json>& nodes) {
    return {{"serviceList", {{"nodes", sys::Json(nodes)}}}};
  }
  // Each slug doubles as its workspace's ID. The order given is the order in which the listing
  // visits the workspaces.
  static sys::Json workspaces(std::initializer_list<const char*> slugs) {
    sys::Json list = sys::Json::array();
    for (const char* slug : slugs) list.push_back({{"id", slug}, {"slug", slug}});
    return {{"workspaceList", list}};
  }
  // Requests in the order sent, as "operation ws".
  std::vector<std::string> sequence() const {
    std::vector<std::string> ops;
    for (const sys::Json& body : platform->sent()) {
      // The conditional makes a temporary copy, which the const reference keeps alive to the end
      // of the loop body. The key is tested first because body is const and cannot gain a missing
      // member; a request without variables becomes null here.
      const sys::Json& vars = body.contains("variables") ? body["variables"] : sys::Json();
      // Only a workspace sent as a string is added: a request for "a" reads "listServices a",
      // while a null workspace leaves the bare "listServices".
      std::string ws = vars.is_object() && vars.contains("ws") && vars["ws"].is_string()
                           ? " " + vars["ws"].get<std::string>()
                           : "";
      ops.push_back(body["operationName"].get<std::string>() + ws);
    }
    return ops;
  }
};

const sys::Json kApi = {{"id", "s1"},
                        {"projectId", "p1"},
                        {"name", "api"},
                        {"status", "active"},
                        {"memory", "512Mi"},
                        {"vcpus", "0.5"},
                        {"ports",
                         {{{"name", "db"},
                           {"port", "5432"},
                           {"protocol", "tcp"},
                           {"visibility", "public"},
                           {"publicEndpoint", "tcp.example:5432"}},
                          {{"name", "web"},
                           {"port", "8080"},
                           {"protocol", "http"},
                           {"visibility", "public"},
                           {"publicEndpoint", "https://api.example"}}}}};
// Three fallbacks in one service: a project that is not in the list gives an empty PROJECT cell,
// an unknown status is shown without a dot, and a custom domain supplies the URL although there
// are no ports.
const sys::Json kSite = {{"id", "s2"},
                         {"projectId", "p9"},
                         {"name", "site"},
                         {"status", "odd"},
                         {"customDomain", "www.x.test"},
                         {"memory", "256Mi"},
                         {"vcpus", "0.25"}};
// With neither ports nor a custom domain there is no address to show, so the URL cell holds a
// dash.
const sys::Json kWorker = {{"id", "s3"},         {"projectId", "p2"}, {"name", "worker"},
                           {"status", "failed"}, {"memory", "128Mi"}, {"vcpus", "0.1"}};

TEST_F(ServiceListTest, TableOfTheConfiguredWorkspace) {
  contextChecked();
  // No workspace or project configured: both go as null (the user's default workspace).
  platform->respondTo("listServices", {{"ws", nullptr}, {"proj", nullptr}},
                      services({kApi, kSite, kWorker}));
  InProcessResult r = run({"service"});
  ASSERT_EQ(r.status, 0) << r.err;
  // One project request serves both purposes: it checks the context and supplies the slugs for the
  // PROJECT column. A second one here would mean the listing no longer reuses the check's answer.
  EXPECT_EQ(sequence(), (std::vector<std::string>{"listProjects", "listServices"}));
  // The whole text is compared, so widths, the count line and the closing hints are all fixed by
  // this test.
  EXPECT_EQ(r.out,
            "\n"
            "╭─────────┬──────────┬───────────┬──────────────────────┬─────────┬───────╮\n"
            "│ NAME    │ PROJECT  │ STATUS    │ URL                  │ MEMORY  │ vCPU  │\n"
            "├─────────┼──────────┼───────────┼──────────────────────┼─────────┼───────┤\n"
            "│ api     │ backend  │ ● active  │ https://api.example  │ 512Mi   │ 0.5   │\n"
            "│ site    │          │ odd       │ https://www.x.test   │ 256Mi   │ 0.25  │\n"
            "│ worker  │ web      │ ● failed  │ —                    │ 128Mi   │ 0.1   │\n"
            "╰─────────┴──────────┴───────────┴──────────────────────┴─────────┴───────╯\n"
            "  3 services\n"
            "\n"
            "  orvex service <name>       Show service details\n"
            "  orvex deploy <name>        Deploy a new service\n"
            "  orvex redeploy <name>      Rebuild and update a service\n"
            "  orvex service --all        List across all workspaces\n"
            "\n");
}

// The check and the listing are on their way together. A failed check is the only failure
// shown, though the listing failed too.
TEST_F(ServiceListTest, AFailedCheckIsAllThatShowsOfAListingInFlight) {
  // Late answers let both requests be under way at the same time, which the count of two below
  // confirms. Without that overlap the test would not show how a listing failure is dropped.
  platform->answerLate = true;
  contextChecked();
  platform->respondError("listServices", "no access");
  // "nope" is not among the slugs in projects(), so the check fails by itself even though its
  // request is answered normally.
  InProcessResult r = run({"service", "--project", "nope"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(platform->mostInFlight(), 2u);
  EXPECT_EQ(r.out, "");
  // The comparison is exact, so "no access" from the listing must not appear before or after the
  // check's message, which names the slugs that do exist.
  EXPECT_EQ(r.err,
            "  ▸ workspace=default  project=nope  (project flag)\n"
            "  ✕ configured project \"nope\" was not found in workspace \"default\"; available "
            "projects: backend, web\n");
}

TEST_F(ServiceListTest, ListForms) {
  struct Case {
    const char* label;
    std::vector<std::string> args;
    std::vector<sys::Json> services;
    std::string out;  // expected start of standard output
  };
  // Both command words lead to the same listing. Each expected text is only the start of the
  // output, enough to tell a table, an empty notice and JSON apart. An empty JSON listing is "[]",
  // not null.
  const Case cases[] = {
      {"empty", {"service"}, {}, "  No services\n"},
      {"one", {"services"}, {kWorker}, "\n╭"},
      {"json as received", {"service", "--json"}, {kWorker}, "[\n  {\n    \"id\": \"s3\","},
      {"json empty", {"service", "--json"}, {}, "[]\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Each run makes its own two requests, so the answers are queued anew for every case.
    contextChecked();
    platform->respond("listServices", services(c.services));
    InProcessResult r = run(c.args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, c.out.size()), c.out) << r.out;
  }
  contextChecked();
  // Here the check passes, so the listing's own failure is the one reported.
  platform->respondError("listServices", "no access");
  InProcessResult r = run({"service"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("  ✕ input: no access\n"), std::string::npos) << r.err;
}

TEST_F(ServiceListTest, AcrossWorkspacesOneRequestAfterTheOther) {
  // Answers are queued in the order the requests are expected. The listServices refusal stands
  // between the answers for "a" and "b", so it falls to "locked".
  platform->respond("listWorkspaces", workspaces({"a", "locked", "b"}));
  platform->respondTo("listServices", {{"ws", "a"}, {"proj", nullptr}}, services({kApi}));
  platform->respondTo("listProjects", {{"ws", "a"}}, projects());
  // A workspace whose services cannot be listed is left out without a word.
  platform->respondError("listServices", "forbidden");
  platform->respondTo("listServices", {{"ws", "b"}, {"proj", nullptr}}, services({kWorker}));
  // This falls to workspace "b", the second to ask for projects. Its service stays in the result
  // with an empty project, so losing the names does not lose the rows.
  platform->respondError("listProjects", "down");
  InProcessResult r = run({"service", "--all", "--json"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Strictly one after the other: services first, then projects. "locked" has no project request
  // because its services failed, and no context check comes before the workspace list.
  EXPECT_EQ(sequence(),
            (std::vector<std::string>{"listWorkspaces", "listServices a", "listProjects a",
                                      "listServices locked", "listServices b", "listProjects b"}));
  // These objects hold the table's columns, not the services as received, which is what the
  // listing of one workspace prints. The dash for a missing address appears in the JSON as well.
  EXPECT_EQ(
      r.out,
      "[\n"
      "  {\n    \"name\": \"api\",\n    \"workspace\": \"a\",\n    \"project\": \"backend\",\n"
      "    \"status\": \"active\",\n    \"url\": \"https://api.example\",\n"
      "    \"memory\": \"512Mi\",\n    \"vcpus\": \"0.5\"\n  },\n"
      "  {\n    \"name\": \"worker\",\n    \"workspace\": \"b\",\n    \"project\": \"\",\n"
      "    \"status\": \"failed\",\n    \"url\": \"—\",\n"
      "    \"memory\": \"128Mi\",\n    \"vcpus\": \"0.1\"\n  }\n"
      "]\n");

  // The table has a workspace column; a forced colour terminal changes no JSON value.
  platform->respond("listWorkspaces", workspaces({"a"}));
  platform->respond("listServices", services({kWorker}));
  platform->respond("listProjects", projects());
  r = run({"service", "--all"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(
      r.out.find("│ NAME    │ WORKSPACE  │ PROJECT  │ STATUS    │ URL  │ MEMORY  │ vCPU  │\n"),
      std::string::npos)
      << r.out;
  EXPECT_NE(
      r.out.find("│ worker  │ a          │ web      │ ● failed  │ —    │ 128Mi   │ 0.1   │\n"),
      std::string::npos)
      << r.out;

  colorLevel = term::ColorLevel::TrueColor;
  platform->respond("listWorkspaces", workspaces({"a"}));
  platform->respond("listServices", services({kWorker}));
  platform->respond("listProjects", projects());
  r = run({"service", "--all", "--json"});
  // Equality with the bare dash proves that no colour codes got into the value.
  EXPECT_EQ(sys::parseJSON(r.out)[0]["url"], "—");
  colorLevel = term::ColorLevel::None;

  // Both workspaces answer with no services, and the result is "null", unlike the "[]" of the
  // listing of one workspace. Scripts reading the output must accept both.
  platform->respond("listWorkspaces", workspaces({"a", "b"}));
  platform->respond("listServices", services({}));
  platform->respond("listProjects", projects());
  platform->respond("listServices", services({}));
  platform->respond("listProjects", projects());
  r = run({"service", "--all", "--json"});
  EXPECT_EQ(r.out, "null\n");

  // A refused workspace list ends the run, since nothing is left to visit; only a single
  // workspace's refusal is skipped.
  platform->respondError("listWorkspaces", "down");
  r = run({"service", "--all"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("  ✕ input: down\n"), std::string::npos) << r.err;
}

TEST_F(ServiceListTest, DetailOptionsNeedAName) {
  struct Case {
    std::vector<std::string> args;
    std::string err;  // empty: the listing runs
  };
  const std::string needName =
      "  ✕ Detail flags require a service name: orvex service <name> --metrics 1h\n";
  // The view's own option check comes first.
  const std::string needLogs = "  ✕ log filters require --build-logs and/or --runtime-logs\n";
  // Two checks run in order. A filter without a log option stops at the first; "--runtime-logs 1
  // --until 30m" passes it and stops at the missing name. Blank texts and counts of zero or below
  // ask for nothing, so those rows get the plain listing.
  const Case cases[] = {
      {{"service", "--metrics", "1h"}, needName},
      {{"service", "-e"}, needName},
      {{"service", "-t"}, needName},
      {{"service", "--deploy-logs", "5"}, needName},
      {{"service", "--runtime-logs", "1"}, needName},
      {{"service", "--log-query", "x"}, needLogs},
      {{"service", "--until", "30m"}, needLogs},
      {{"service", "--runtime-logs", "1", "--until", "30m"}, needName},
      {{"service", "--metrics", "  "}, ""},
      // Blank log filters are no filters: they are read trimmed.
      {{"service", "--log-query", " "}, ""},
      {{"service", "--since", " "}, ""},
      {{"service", "--until", "\t"}, ""},
      {{"service", "--log-query", "\u00a0", "--until", "\u2003"}, ""},
      {{"service", "--build-logs", "-3"}, ""},
      {{"service", "--build-logs", "0", "--runtime-logs", "0"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    // --all needs no configured workspace, so it is not checked.
    if (std::find(c.args.begin(), c.args.end(), "--all") == c.args.end()) contextChecked();
    // A listing answer is queued just for the rows that expect the listing to run.
    if (c.err.empty()) platform->respond("listServices", services({}));
    InProcessResult r = run(c.args);
    EXPECT_EQ(r.status, c.err.empty() ? 0 : 1);
    // Standard error is compared whole: the workspace line comes first in every row, and a row
    // that lists adds nothing after it.
    EXPECT_EQ(r.err, "  ▸ workspace=default\n" + c.err);
  }
  // A second name is refused with the usage text, which goes to standard output although the
  // status is 1.
  InProcessResult r = run({"service", "a", "b"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("orvex service [name] [flags]"), std::string::npos) << r.out;
}

// Names and addresses come from other members of the workspace: on a terminal they cannot
// act on it.
TEST_F(ServiceListTest, PlatformTextOnATerminalHasItsControlsVisible) {
  terminal = true;
  sys::Json evil = kWorker;
  // The bytes are ESC followed by "[2J", the sequence that clears a terminal's screen. The BEL in
  // the memory field shows that columns other than the name are covered too.
  evil["name"] = "w\x1b[2Jx";
  evil["memory"] = "1\x07";
  contextChecked();
  platform->respond("listServices", services({evil}));
  InProcessResult r = run({"service"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The search covers the whole output, so the raw ESC must be gone everywhere, while the escaped
  // spelling below shows that the text was kept readable and not dropped.
  EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("w\\x1b[2Jx"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("1\\x07"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace orvex::testsupport
