// The one-service view (`status NAME`, `service NAME`) against the emulator: the whole view
// with its sections, the same bytes whichever section answers first, a section that fails
// while the others print, and the failures that end the run.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/one_user_scope.h"

namespace orvex::testsupport {
namespace {

// "api" has known log lines and two metric points per series, "cache" comes from a template
// instance.
const char* kTemplates = R"("templates": [{"slug": "kv", "name": "KV",
    "services": [{"key": "kv", "name": "KV", "image": "redis:7", "memory": "256Mi", "vcpus": "0.25",
                  "ports": [{"name": "redis", "port": 6379, "protocol": "tcp", "visibility": "private"}]}],
    "outputs": [{"key": "url", "label": "Redis URL", "kind": "url", "value": "redis://{service.kv.internal}"}]}],)";
const char* kProject = R"("services": [
        {"id": "svc_api", "name": "api", "source": "image", "image": "nginx:1.27", "status": "active",
         "everActive": true, "memory": "512Mi", "vcpus": "0.5",
         "createdAt": "2025-03-01T09:00:00Z", "updatedAt": "2025-03-10T09:00:00Z",
         "ports": [{"name": "http", "port": 8080, "protocol": "http", "visibility": "public"}],
         "envVars": [{"key": "MODE", "value": "prod"}],
         "metrics": {"points": 2},
         "logs": {
           "build": [{"timestamp": "2025-03-11T10:00:00Z", "level": "info", "message": "Pulling nginx:1.27"}],
           "runtime": [
             {"timestamp": "2025-03-11T11:00:00Z", "level": "info", "message": "started"},
             {"timestamp": "2025-03-11T11:20:00Z", "level": "error", "message": "upstream TIMEOUT"}]}}],
      "templateInstances": [{"id": "tpi_cache", "template": "kv", "name": "cache", "status": "active",
                             "createdAt": "2025-03-02T09:00:00Z"}])";

class ServiceDetailTest : public OneUserScopeTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(OneUserScopeTest::SetUp());
    seedScope(kProject, kTemplates);
  }
  ProcessResult orvex(std::vector<std::string> args) const {
    return OneUserScopeTest::orvex(std::move(args), {{"TZ", "UTC"}});
  }
};

const char* kBox =
    "\n"
    "╭────────────────────────────────────────────────────────────────╮\n"
    "│                                                                │\n"
    "│  api                                                           │\n"
    "│                                                                │\n"
    "│  Status          ● active                                      │\n"
    "│  Endpoint        https://api-w.orvex.app                       │\n"
    "│  Image           nginx:1.27                                    │\n"
    "│  Memory          512Mi                                         │\n"
    "│  vCPU            0.5                                           │\n"
    "│                                                                │\n"
    "│  Ports                                                         │\n"
    "│    http       public/http:8080 public https://api-w.orvex.app  │\n"
    "│                            internal api.p.internal:8080        │\n"
    "│  Project         p                                             │\n"
    "│  Created         2025-03-01 09:00:00                           │\n"
    "│  Updated         2025-03-10 09:00:00                           │\n"
    "│                                                                │\n"
    "│    1 env var (use --env to view)                               │\n"
    "│                                                                │\n"
    "╰────────────────────────────────────────────────────────────────╯\n";

const char* kSections =
    "\n"
    "  Build Logs\n"
    "  2025-03-11T10:00:00Z Pulling nginx:1.27\n"
    "\n"
    "  Runtime Logs\n"
    "  2025-03-11T11:00:00Z started\n"
    "  2025-03-11T11:20:00Z [ERR] upstream TIMEOUT\n";

TEST_F(ServiceDetailTest, SameViewWhicheverSectionAnswersFirst) {
  const std::vector<std::string> args = {"service",        "api", "--build-logs", "5",
                                         "--runtime-logs", "5",   "--metrics",    "1h",
                                         "--template"};
  ProcessResult plain = orvex(args);
  ASSERT_EQ(plain.exitCode, 0) << plain.err;
  EXPECT_EQ(plain.out.substr(0, plain.out.find("\n  Build Logs")), kBox) << plain.out;
  EXPECT_NE(plain.out.find(kSections), std::string::npos) << plain.out;
  EXPECT_NE(plain.out.find("\n\n  Metrics  (1h, up to 50 points)\n"), std::string::npos);
  EXPECT_TRUE(plain.out.ends_with("\n  Not deployed from a template\n\n")) << plain.out;

  // Logs last, then logs first: a slow answer changes nothing in what is printed.
  const std::vector<std::vector<std::string>> slowOperations = {
      {"getServiceLogs"}, {"getServiceMetrics", "listTemplateInstances"}};
  for (const std::vector<std::string>& slow : slowOperations) {
    SCOPED_TRACE(slow.front());
    emulator().clearFaults();
    for (const std::string& operation : slow)
      emulator().injectFault({{"operation", operation}, {"latencyMs", 300}});
    emulator().control("DELETE", "counters");
    ProcessResult r = orvex(args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, plain.out);
    // The sections were asked for at once: while one waited, the others took connections of
    // their own (one after the other they would all reuse the first).
    EXPECT_GE(emulator().counters()["connections"].get<int>(), 2);
  }
  EXPECT_EQ(emulator().requests("getServiceLogs").size(), 6u);
}

TEST_F(ServiceDetailTest, TemplateOutputsOfADeployedInstance) {
  ProcessResult r = orvex({"service", "cache", "-t"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(
      r.out.ends_with("╯\n"
                      "\n"
                      "  Template\n"
                      "  Template        kv\n"
                      "  Instance        cache\n"
                      "  Status          ● active\n"
                      "\n"
                      "  Outputs\n"
                      "  Redis URL            redis://cache.p.internal:6379\n"
                      "\n"))
      << r.out;
  EXPECT_EQ(emulator().requests("listTemplateInstances")[0]["variables"],
            sys::Json::parse(R"({"project": "p", "projectId": null, "ws": "w"})"));
}

TEST_F(ServiceDetailTest, AFailingSectionPrintsItsFailureAndTheOthersStillPrint) {
  emulator().injectFault({{"operation", "getServiceMetrics"}, {"status", 503}, {"body", "busy"}});
  emulator().injectFault(
      {{"operation", "listTemplateInstances"}, {"errors", {{{"message", "catalogue offline"}}}}});
  ProcessResult r = orvex({"service", "api", "--build-logs", "5", "--runtime-logs", "5",
                           "--metrics", "1h", "--template"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "  ▸ workspace=w  project=p  (workspace flag, project flag)\n");
  EXPECT_EQ(r.out, std::string(kBox) + kSections +
                       "\n"
                       "  ! metrics: returned error 503: "
                       "{\"data\":null,\"errors\":[{\"message\":\"busy\"}]}\n"
                       "  ! template info: input: catalogue offline\n\n"
                       "\n");

  // JSON: the service record alone, and no section is asked for.
  r = orvex({"status", "api", "--json", "--runtime-logs", "5", "--metrics", "1h"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  sys::Json record = sys::Json::parse(r.out);
  EXPECT_EQ(record["name"], "api");
  EXPECT_EQ(record["envVars"], sys::Json::parse(R"([{"key": "MODE", "value": "prod"}])"));
  EXPECT_EQ(emulator().requests("getServiceLogs").size(), 2u);
  EXPECT_EQ(emulator().requests("getServiceMetrics").size(), 1u);
}

TEST_F(ServiceDetailTest, FailuresEndTheRun) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  const Case cases[] = {
      {{"status", "ghost"}, "Service \"ghost\" not found"},
      {{"status", "api", "--since", "1h"},
       "log filters require --build-logs and/or --runtime-logs"},
      {{"status", "api", "--metrics", "1h", "--log-query", "x"},
       "log filters require --build-logs and/or --runtime-logs"},
      {{"service", "--since", "1h"}, "log filters require --build-logs and/or --runtime-logs"},
      {{"service", "--metrics", "1h"},
       "Detail flags require a service name: orvex service <name> --metrics 1h"},
      {{"status", "api", "--runtime-logs", "5", "--until", "7d"},
       "invalid --until: use RFC3339 or a relative duration like 1h"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    ProcessResult r = orvex(c.args);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(r.err.ends_with("  ✕ " + c.error + "\n")) << r.err;

    std::vector<std::string> json = c.args;
    json.push_back("--json");
    r = orvex(json);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, sys::encodeJSON(sys::Json{{"error", c.error}}) + "\n");
  }
  // Only the lookup of the unknown name reached the services.
  EXPECT_EQ(emulator().requests("listServices").size(), 2u);
}

// An API key in a configuration file too long to fit in a request's headers is said to be
// that, not blamed on the answer or the workspace, and nothing is sent.
TEST_F(ServiceDetailTest, AnAPIKeyTooLongToSendIsSaidSo) {
  const std::string key = "orx_" + std::string(std::size_t{1} << 20, 'k');
  std::filesystem::path file = home_.configFile();
  std::filesystem::create_directories(file.parent_path());
  {
    std::ofstream out(file);
    out << sys::encodeJSON(sys::Json{{"api_key", key}});
  }
  std::filesystem::permissions(
      file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  emulator().control("DELETE", "requests");
  ProcessResult r = runOrvex({"status", "api"}, {{"ORVEX_API_KEY", ""}});
  EXPECT_EQ(r.exitCode, 1);
  // Said before any request, naming where the key came from; the key itself is not shown.
  EXPECT_TRUE(r.err.ends_with("cannot be used: it is " + std::to_string(key.size()) +
                              " bytes long, more than 8192\n"))
      << r.err.substr(0, 500);
  EXPECT_EQ(r.err.find("is not usable"), std::string::npos);
  EXPECT_LT(r.err.size(), 500u);
  EXPECT_EQ(emulator().requests().size(), 0u);
}

}  // namespace
}  // namespace orvex::testsupport
