// The one-service view: the detail block, the port lines, the options and their checks, the
// tips, and the Template section.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cmd/service_detail.h"
#include "sdk/client.h"
#include "sdk/records.h"
#include "service_fixture.h"
#include "support/scoped_tz.h"

namespace orvex::testsupport {
namespace {

// Checks the view of one service by two routes. Layout tests turn a JSON record into a service and
// call the rendering functions on the fixture's own context, with no lookup. Option tests run the
// whole command, for which the context check and the lookup must be answered first, followed by
// any log request the options lead to. The tests on the fixture's context change its settings and
// share one output buffer, so the order of steps inside such a test matters.
class ServiceDetailTest : public ServiceCommandTest {
 protected:
  // Answers the pre-run check and a lookup that finds `service` (given its "name").
  void expectLookupOf(sys::Json service) {
    // An empty project list is enough here, as no project is configured that would have to be
    // found in it.
    platform->respond("listProjects", {{"projectList", {{"nodes", sys::Json::array()}}}});
    platform->respond("listServices", {{"serviceList", {{"nodes", {std::move(service)}}}}});
  }
  // Queues an empty log page for exactly this type and limit on svc_1, the ID that expectLookup
  // hands out. The test therefore checks the limit after capping, not the number typed.
  void answerLogs(const char* logType, int limit) {
    platform->respondTo(
        "getServiceLogs",
        {{"input", {{"serviceId", "svc_1"}, {"logType", logType}, {"limit", limit}}}},
        {{"serviceLogs", {{"entries", sys::Json::array()}, {"hasMore", false}}}});
  }
  // Renders the block without any request. Fields left out of the JSON take the defaults of the
  // service type, so a case names just what it is about.
  std::string detail(const sys::Json& service, bool showEnv = false) {
    return cmd::renderServiceDetail(direct, service.get<sdk::Service>(), showEnv);
  }
};

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST_F(ServiceDetailTest, DetailBlockRows) {
  const sys::Json image = {{"name", "api"}, {"source", "image"}, {"image", "nginx:1.27"}};
  const sys::Json repo = {{"name", "api"}, {"source", "repo"}, {"repo", "api"}, {"branch", ""}};
  // The expected parts mostly end in a space: that shows the value stops there, so a commit cut
  // too late would not match.
  struct Case {
    const char* label;
    sys::Json service;
    bool showEnv;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  };
  // The base is taken by value, so a case adds or replaces fields in its own copy and the shared
  // image and repo records stay as they are.
  auto with = [](sys::Json base, const sys::Json& more) {
    base.update(more);
    return base;
  };
  // Rows follow the source: an image service has no Repo or Branch row, while a repo service shows
  // its rows even when empty. A commit is cut to 12 characters; "é" takes two bytes in UTF-8, so a
  // cut at 12 bytes would leave six. Without --env the variables are counted and their values stay
  // out. A time that cannot be read is printed as it came.
  const Case cases[] = {
      {"an image service names its image and no source code",
       image,
       false,
       {"│  Image           nginx:1.27 ", "│  Ports           worker (no listening ports) "},
       {"Repo", "Branch", "Git host", "Commit", "Error", "Endpoint", "Project", "env var"}},
      {"an image service without an image shows no row for it",
       with(image, {{"image", ""}}),
       false,
       {"│  Status"},
       {"Image"}},
      {"a repo service shows empty rows, and 12 characters of a long commit",
       with(repo, {{"commitHash", "0123456789abcdef0123456789abcdef01234567"}}),
       false,
       {"│  Repo            api ", "│  Branch          ", "│  Commit          0123456789ab ",
        "│  Git host        "},
       {"Image"}},
      {"a short commit shows whole, a long one never cuts a character",
       with(repo, {{"commitHash", "abc1234"}}),
       false,
       {"│  Commit          abc1234 "},
       {}},
      {"characters, not bytes",
       with(repo, {{"commitHash", "éééééééééééééé"}}),
       false,
       {"│  Commit          éééééééééééé "},
       {}},
      {"failure, auto-destroy and a domain with its status",
       with(image, {{"status", "failed"},
                    {"errorMessage", "build failed"},
                    {"destroyTimeoutSeconds", 3600},
                    {"customDomain", "api.example.com"},
                    {"customDomainStatus", "provisioning"}}),
       false,
       {"│  Status          ● failed ", "│  Error           build failed ",
        "│  Endpoint        https://api.example.com ", "│  Auto-destroy    3600s after deploy ",
        "│  Domain          https://api.example.com ◐ provisioning "},
       {}},
      {"one variable counted",
       with(image, {{"envVars", {{{"key", "A"}, {"value", "1"}}}}}),
       false,
       {"│    1 env var (use --env to view) "},
       {"Environment", "A=1"}},
      {"three variables counted",
       with(image, {{"envVars",
                     {{{"key", "A"}, {"value", "1"}},
                      {{"key", "B"}, {"value", "2"}},
                      {{"key", "C"}, {"value", "3"}}}}}),
       false,
       {"│    3 env vars (use --env to view) "},
       {}},
      {"--env lists them",
       with(image, {{"envVars", {{{"key", "A"}, {"value", "x=y"}}}}}),
       true,
       {"│  Environment ", "│    A=x=y "},
       {"env var"}},
      {"--env without variables shows nothing of them",
       image,
       true,
       {},
       {"Environment", "env var"}},
      {"times in local time",
       with(image, {{"createdAt", "2025-03-01T09:00:00Z"}, {"updatedAt", "not a time"}}),
       false,
       {"│  Created         2025-03-01 09:00:00 ", "│  Updated         not a time "},
       {}},
  };
  // The expected 09:00:00 equals the record's UTC time only if local time is UTC, so the zone is
  // fixed for the test instead of being taken from the machine.
  ScopedTZ utc("UTC");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::string text = detail(c.service, c.showEnv);
    // The full block is printed on a mismatch, since the part alone would not show what was
    // rendered in its place.
    for (const std::string& part : c.present) EXPECT_TRUE(has(text, part)) << part << "\n" << text;
    for (const std::string& part : c.absent) EXPECT_FALSE(has(text, part)) << part << "\n" << text;
  }

  // The project row comes from the configuration of the run, not from the service record. It is
  // set after the loop because the first case expects no such row.
  direct.resolvedConfig.Project = "backend";
  EXPECT_TRUE(has(detail(image), "│  Project         backend "));
}

TEST_F(ServiceDetailTest, PortSummaries) {
  EXPECT_EQ(cmd::renderPortSummary({}, {.name = "web",
                                        .port = "8080",
                                        .protocol = "http",
                                        .visibility = "public",
                                        .internalEndpoint = "web.internal:8080",
                                        .publicEndpoint = "https://web.example"}),
            "  web        public/http:8080 public https://web.example\n"
            "                          internal web.internal:8080");
  EXPECT_EQ(cmd::renderPortSummary({}, {.name = "pg",
                                        .port = "5432",
                                        .protocol = "tcp",
                                        .visibility = "private",
                                        .internalEndpoint = "pg.internal:5432"}),
            "  pg         private/tcp:5432 public —\n"
            "                          internal pg.internal:5432");

  std::string text = detail({{"name", "api"},
                             {"source", "image"},
                             {"ports",
                              {{{"name", "http"},
                                {"port", "80"},
                                {"protocol", "http"},
                                {"visibility", "public"},
                                {"internalEndpoint", "api.internal:80"},
                                {"publicEndpoint", "https://api.example"}}}}});
  EXPECT_TRUE(has(text, "│    http       public/http:80 public https://api.example ")) << text;
  EXPECT_FALSE(has(text, "worker"));
}

// What reaches a terminal from the platform is shown, never obeyed.
TEST_F(ServiceDetailTest, PlatformTextOnATerminal) {
  // This is what the escaping depends on in this test: the context is told that its output is a
  // terminal.
  direct.outIsTerminal = true;
  // The control bytes sit in the name, the image and a variable's value. The last is rendered only
  // because showEnv is true.
  std::string text = detail({{"name", "a\x1b[2Jb"},
                             {"source", "image"},
                             {"image", "evil\x07"},
                             {"envVars", {{{"key", "K"}, {"value", "v\x1b]52;c;eA==\x07"}}}}},
                            true);
  EXPECT_FALSE(has(text, "\x1b[2J")) << text;
  EXPECT_FALSE(has(text, "\x07")) << text;
  // Escaped means still visible: the byte 0x1b appears as the four characters \x1b, and the rest
  // of the name follows unchanged.
  EXPECT_TRUE(has(text, "a\\x1b[2Jb")) << text;
}

TEST_F(ServiceDetailTest, LogCountsAndTheirAlias) {
  struct Case {
    std::vector<std::string> flags;
    const char* logType;  // nullptr: no log request
    int limit;
  };
  // Counts are capped at 500, and a negative one asks for nothing. --deploy-logs stands in for
  // --build-logs and gives way when both are present: 5 and 20 lead to a request for 5.
  const Case cases[] = {
      {{"--build-logs", "9999"}, "BUILD", 500},
      {{"--build-logs", "-3"}, nullptr, 0},
      {{"--deploy-logs", "20"}, "BUILD", 20},
      {{"--build-logs", "5", "--deploy-logs", "20"}, "BUILD", 5},
      {{"--runtime-logs", "600"}, "RUNTIME", 500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags.front() + " " + c.flags.back());
    expectLookup();
    // When no request is expected none is answered, and a request the fake was not told of would
    // make the run fail.
    if (c.logType != nullptr) answerLogs(c.logType, c.limit);
    std::vector<std::string> args = {"status", "api"};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    InProcessResult r = run(args);
    EXPECT_EQ(r.status, 0) << r.err;
  }
}

TEST_F(ServiceDetailTest, LogFiltersNeedALogSection) {
  // The first list names its type so that the type of the whole range can be deduced; the other
  // two are converted to it. The second case shows that --metrics does not count as a log section.
  for (std::vector<std::string> args : {std::vector<std::string>{"status", "api", "--since", "1h"},
                                        {"status", "api", "--metrics", "1h", "--log-query", "x"},
                                        {"service", "api", "--until", "5m"}}) {
    SCOPED_TRACE(args[2]);
    platform->respond("listProjects", {{"projectList", {{"nodes", sys::Json::array()}}}});
    InProcessResult r = run(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    // Compared from the end because the context line stands before the message.
    EXPECT_TRUE(r.err.ends_with("  ✕ log filters require --build-logs and/or --runtime-logs\n"))
        << r.err;
  }
  // The options are refused before the service is looked up, in all three runs.
  EXPECT_TRUE(platform->sent("listServices").empty());

  // A log count makes the same filters valid.
  expectLookup();
  // Answered without stating variables, so that the whole input can be compared afterwards.
  platform->respond("getServiceLogs",
                    {{"serviceLogs", {{"entries", sys::Json::array()}, {"hasMore", false}}}});
  InProcessResult r = run({"status", "api", "--runtime-logs", "10", "--log-query", " x "});
  ASSERT_EQ(r.status, 0) << r.err;
  // " x " is sent trimmed. The exact comparison also shows that the filters not given add no
  // fields to the request.
  EXPECT_EQ(
      platform->sent("getServiceLogs").back()["variables"]["input"],
      sys::Json({{"serviceId", "svc_1"}, {"logType", "RUNTIME"}, {"query", "x"}, {"limit", 10}}));
}

TEST_F(ServiceDetailTest, TipsOnlyForAPlainServiceView) {
  const std::string tips =
      "\n"
      "  Tip: orvex service api --build-logs 20 --runtime-logs 50 --metrics 1h\n"
      "       orvex service api --template   Show template outputs (credentials, connection "
      "info)\n"
      "\n";
  struct Case {
    std::vector<std::string> args;
    bool tips;
  };
  const Case cases[] = {
      {{"service", "api"}, true},
      {{"service", "api", "--all"}, true},
      {{"service", "api", "-e"}, false},
      {{"service", "api", "--metrics", " "}, true},
      {{"service", "api", "--since", " "}, true},  // a blank filter is no filter
      {{"service", "api", "--log-query", "\u3000"}, true},
      {{"status", "api"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    // The name wins over --all, which only spares the context check.
    if (c.args.back() != "--all")
      platform->respond("listProjects", {{"projectList", {{"nodes", sys::Json::array()}}}});
    platform->respond("listServices",
                      {{"serviceList", {{"nodes", {{{"id", "svc_1"}, {"name", "api"}}}}}}});
    InProcessResult r = run(c.args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out.starts_with("\n╭")) << r.out;
    EXPECT_EQ(r.out.ends_with("╯\n" + tips), c.tips) << r.out;
    if (!c.tips) {
      EXPECT_TRUE(r.out.ends_with("╯\n\n")) << r.out;
    }
  }
}

TEST_F(ServiceDetailTest, JSONIsTheRecordAlone) {
  expectLookupOf({{"id", "svc_1"}, {"name", "api"}, {"envVars", {{{"key", "K"}, {"value", "v"}}}}});
  // No section is asked for: the fake fails any request it was not told of.
  InProcessResult r =
      run({"service", "api", "--json", "--build-logs", "5", "--metrics", "1h", "-t"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The whole of standard output is parsed, so a tip or a section printed after the record would
  // break the test. The variable's value is in the record without --env.
  sys::Json record = sys::Json::parse(r.out);
  EXPECT_EQ(record["name"], "api");
  EXPECT_EQ(record["envVars"][0]["value"], "v");
}

TEST_F(ServiceDetailTest, TemplateSection) {
  // Builds one template instance. The service IDs decide whether it matches, and the name shows
  // which instance was picked.
  auto instance = [](const char* name, std::vector<const char*> serviceIDs, sys::Json outputs) {
    sys::Json services = sys::Json::array();
    for (const char* id : serviceIDs) services.push_back({{"serviceId", id}});
    return sys::Json{{"templateSlug", "postgres"},
                     {"name", name},
                     {"status", "active"},
                     {"services", services},
                     {"outputs", outputs}};
  };
  // The buffer is emptied first, because it is shared and would otherwise still hold the text of
  // the previous call.
  auto print = [&](const Result<std::vector<sdk::TemplateInstance>>& instances) {
    directOut.str("");
    cmd::printTemplateInfo(direct, instances, "svc_1");
    return directOut.str();
  };
  auto instances = [](const sys::Json& list) {
    return Result<std::vector<sdk::TemplateInstance>>(
        list.get<std::vector<sdk::TemplateInstance>>());
  };

  // An instance exists but lists only svc_9, so the service counts as not deployed from a
  // template.
  EXPECT_EQ(print(instances(sys::Json::array({instance("other", {"svc_9"}, sys::Json::array())}))),
            "\n  Not deployed from a template\n");
  // The first instance that deployed the service, its outputs in order, sensitive ones too.
  EXPECT_EQ(
      print(instances(sys::Json::array({instance("other", {"svc_9"}, sys::Json::array()),
                                        instance("db", {"svc_8", "svc_1"},
                                                 {{{"label", "Host"}, {"value", "db.internal"}},
                                                  {{"label", "Password"}, {"value", "s3cr3t"}}}),
                                        instance("later", {"svc_1"}, sys::Json::array())}))),
      "\n  Template\n"
      "  Template        postgres\n"
      "  Instance        db\n"
      "  Status          ● active\n"
      "\n  Outputs\n"
      "  Host                 db.internal\n"
      "  Password             s3cr3t\n");
  // Without outputs the Outputs heading is left out as well, not printed over an empty list.
  EXPECT_EQ(print(instances(sys::Json::array({instance("db", {"svc_1"}, sys::Json::array())}))),
            "\n  Template\n"
            "  Template        postgres\n"
            "  Instance        db\n"
            "  Status          ● active\n");
  // A failed fetch becomes one warning line in the normal output and does not stop the view.
  EXPECT_EQ(print(fail("returned error 500: oops")),
            "  ! template info: returned error 500: oops\n");

  // The request: the configured workspace and project, no project identifier.
  direct.resolvedConfig.Workspace = "acme";
  platform->respondTo("listTemplateInstances",
                      {{"project", "web"}, {"projectId", nullptr}, {"ws", "acme"}},
                      {{"templateInstanceList", sys::Json::array()}});
  // Cleared by hand, since the next call does not go through the print helper.
  directOut.str("");
  cmd::fetchAndPrintTemplateInfo(direct, direct.newClient(), "svc_1", "web");
  EXPECT_EQ(directOut.str(), "\n  Not deployed from a template\n");
}

}  // namespace
}  // namespace orvex::testsupport
