// Logs and metrics of a service against the emulator, human and JSON: what is asked for, what
// is printed, and the failures.

#include <gtest/gtest.h>

#include <string>

#include "support/one_user_scope.h"

namespace orvex::testsupport {
namespace {

// One service with known log lines; "idle" never ran, so it has no metrics.
const char* kProject = R"("services": [
      {"id": "svc_api", "name": "api", "source": "image", "image": "nginx", "status": "active", "everActive": true,
       "memory": "512Mi", "vcpus": "0.5",
       "logs": {
         "build": [{"timestamp": "2025-03-11T10:00:00Z", "level": "info", "message": "Pulling image nginx",
                    "attributes": {"step": 1}}],
         "runtime": [
           {"timestamp": "2025-03-11T11:00:00Z", "level": "info", "message": "started"},
           {"timestamp": "2025-03-11T11:10:00Z", "level": "warn", "message": "slow request"},
           {"timestamp": "2025-03-11T11:20:00Z", "level": "error", "message": "upstream TIMEOUT"},
           {"timestamp": "2025-03-11T11:30:00Z", "level": "info",
            "message": "\u001b[32mok\u001b[0m \u001b]52;c;ZXZpbA==\u0007"}]}},
      {"name": "idle", "source": "image", "image": "nginx", "status": "failed", "everActive": false}
    ])";

// Each test starts the orvex program as a process against the emulator and compares its exit code,
// standard output and standard error with what the emulator recorded. SetUp seeds kProject first,
// so the expected lines, limits and ids below come from that text. Failure tests also read the
// request log to show how far a run got, and injected faults replace the platform's answer where a
// failure or an odd body is needed.
class LogsMetricsTest : public OneUserScopeTest {
 protected:
  void SetUp() override {
    // A fatal assertion in the base SetUp returns only from that function. The macro makes this
    // one return too, so nothing is seeded on a half-built fixture.
    ASSERT_NO_FATAL_FAILURE(OneUserScopeTest::SetUp());
    seedScope(kProject);
  }
  // Gives the variables of the newest recorded request of that operation, or a null value if none
  // was sent, so a comparison fails instead of back() reading an empty array. Log queries nest
  // their arguments under "input"; metrics queries do not.
  sys::Json lastInput(const std::string& operation) const {
    sys::Json sent = emulator().requests(operation);
    return sent.empty() ? sys::Json() : sent.back()["variables"];
  }
};

TEST_F(LogsMetricsTest, LogsNewestLinesWithTagsAndTheHint) {
  // Four runtime lines are seeded and three asked for, so "started" at 11:00 is left out and the
  // closing hint appears. Warn and error lines get a tag, info lines none.
  ProcessResult r = orvex({"logs", "api", "-n", "3"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "  ▸ workspace=w  project=p  (workspace flag, project flag)\n");
  // Piped: the message's own escape sequences pass byte for byte.
  EXPECT_EQ(r.out,
            "2025-03-11T11:10:00Z [WRN] slow request\n"
            "2025-03-11T11:20:00Z [ERR] upstream TIMEOUT\n"
            "2025-03-11T11:30:00Z \x1b[32mok\x1b[0m \x1b]52;c;ZXZpbA==\x07\n"
            "\n  ... more available — use -n 103\n");
  // The whole input is compared, so this also shows that unset filters are left out rather than
  // sent as null or empty.
  EXPECT_EQ(lastInput("getServiceLogs")["input"],
            sys::Json::parse(R"({"serviceId": "svc_api", "logType": "RUNTIME", "limit": 3})"));
}

TEST_F(LogsMetricsTest, LogsFiltersAndBuildLogAsJSON) {
  // 13:15 at +02:00 is 11:15 UTC, which leaves the lines of 11:20 and 11:30. Of these only
  // "upstream TIMEOUT" matches the query, and only because case is ignored.
  ProcessResult r =
      orvex({"logs", "api", "--query", "timeout", "--since", "2025-03-11T13:15:00+02:00"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "2025-03-11T11:20:00Z [ERR] upstream TIMEOUT\n");
  sys::Json input = lastInput("getServiceLogs")["input"];
  // The bound goes out converted to UTC, not with the offset the user typed.
  EXPECT_EQ(input["startTime"], "2025-03-11T11:15:00Z");
  EXPECT_EQ(input["query"], "timeout");
  EXPECT_FALSE(input.contains("endTime"));

  // The bound is one second before the first runtime line. The build line of 10:00 lies inside the
  // window but belongs to the other log, so the answer is empty, which is a success.
  r = orvex({"logs", "api", "--until", "2025-03-11T10:59:59Z"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "  No logs\n");

  r = orvex({"logs", "api", "--deploy", "--json"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // The seed gives the attributes as an object, yet they are printed as a string that holds JSON.
  // A reader of this output has to parse that field a second time.
  EXPECT_EQ(sys::Json::parse(r.out), sys::Json::parse(R"({"entries": [
    {"timestamp": "2025-03-11T10:00:00Z", "level": "info", "message": "Pulling image nginx",
     "attributes": "{\"step\":1}"}], "hasMore": false})"));
  EXPECT_EQ(lastInput("getServiceLogs")["input"]["logType"], "BUILD");
}

// Relative bounds are read against this machine's clock; the demo seed's lines are placed
// relative to the emulator's (the same) clock.
TEST_F(LogsMetricsTest, RelativeWindow) {
  // The reset replaces what SetUp seeded with the demo data, so the command below names its own
  // workspace and project.
  emulator().reset();
  ProcessResult r = runOrvex(
      {"logs", "worker", "-w", "demo", "--project", "backend", "--since", "20m", "--until", "5m"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The timestamps move with the clock, so the text is searched for from the space after them. The
  // window runs from 20 to 5 minutes ago, and the other two lines must fall outside it.
  EXPECT_NE(r.out.find(" [WRN] job 8812 retried after timeout\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("job 8813"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("worker started"), std::string::npos) << r.out;
}

TEST_F(LogsMetricsTest, LogsFailures) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  // A log bound does not take days, though "7d" is a valid metrics range. In the second case one
  // hour ago is later than two hours ago, so the window is reversed.
  const Case cases[] = {
      {{"logs", "api", "--since", "7d"},
       "invalid --since: use RFC3339 or a relative duration like 1h"},
      {{"logs", "api", "--since", "1h", "--until", "2h"}, "--since must be before --until"},
      {{"logs", "ghost"}, "Service \"ghost\" not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    ProcessResult r = orvex(c.args);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("  ✕ " + c.error + "\n"), std::string::npos) << r.err;
  }
  // None of the three cases got as far as asking for logs. This has to be checked before the fault
  // below, whose run does send the query.
  EXPECT_TRUE(emulator().requests("getServiceLogs").empty());

  // With --json a failure is an object on standard error and standard output stays empty, so a
  // script never parses an error as log entries.
  emulator().injectFault({{"operation", "getServiceLogs"}, {"status", 503}, {"body", "busy"}});
  ProcessResult r = orvex({"logs", "api", "--json"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("{\"error\":"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("503"), std::string::npos) << r.err;
}

// A line holding a surrogate half (which the platform's encoder writes as a lone \u escape)
// costs that character, not the whole answer.
TEST_F(LogsMetricsTest, LogsWithALoneSurrogateShowTheReplacementCharacter) {
  emulator().injectFault(
      {{"operation", "getServiceLogs"},
       {"status", 200},
       {"body",
        R"({"data":{"serviceLogs":{"hasMore":false,"entries":[)"
        R"({"timestamp":"2025-03-11T11:00:00Z","level":"info","message":"bin \ud800 data"},)"
        R"({"timestamp":"2025-03-11T11:01:00Z","level":"info","message":"next"}]}}})"}});
  ProcessResult r = orvex({"logs", "api"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // EF BF BD is U+FFFD in UTF-8. The second entry shows that the rest of the answer survives.
  EXPECT_EQ(r.out,
            "2025-03-11T11:00:00Z bin \xEF\xBF\xBD data\n"
            "2025-03-11T11:01:00Z next\n");
}

TEST_F(LogsMetricsTest, MetricsSummaryAndHistory) {
  ProcessResult r = orvex({"metrics", "api"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(lastInput("getServiceMetrics"),
            sys::Json::parse(
                R"({"serviceId": "svc_api", "timeRange": "ONE_HOUR", "maxDataPoints": 50})"));
  // rfind with position 0 tests for a prefix. The measured values are not fixed here, so the
  // checks match only the constant text around them.
  EXPECT_EQ(r.out.rfind("\n  api\n\n  Metrics  (1h, up to 50 points)\n  Window     ", 0), 0u)
      << r.out;
  EXPECT_NE(r.out.find("  (50 samples)\n  CPU        current "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" of limit\n             avg "), std::string::npos) << r.out;
  // The limits are the seed's "0.5" vCPUs and "512Mi" as the summary formats them.
  EXPECT_NE(r.out.find("(limit 0.5000 vCPUs)\n  Memory     current "), std::string::npos);
  EXPECT_NE(r.out.find("(limit 512.0 MB)\n  Net RX     current "), std::string::npos);
  EXPECT_NE(r.out.find("\n  History\n╭"), std::string::npos);
  // Counts lines that open with a table border and a space. The corner and rule lines start with
  // other characters and are not counted, so 50 samples give only eight history rows.
  int rows = 0;
  for (std::size_t at = r.out.find("\n│ "); at != std::string::npos;
       at = r.out.find("\n│ ", at + 1))
    ++rows;
  EXPECT_EQ(rows, 9);  // the header and eight rows
  EXPECT_TRUE(r.out.ends_with("╯\n\n")) << r.out;

  // The range is accepted with a leading space and a capital letter, and is sent as SEVEN_DAYS. A
  // service without metrics is not an error.
  r = orvex({"metrics", "idle", "--range", " 7D"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "\n  idle\n  No metrics\n\n");
  EXPECT_EQ(lastInput("getServiceMetrics")["timeRange"], "SEVEN_DAYS");
}

// JSON mode prints the platform's record as it came: compared with the same query sent
// directly (the emulator's clock is frozen, so both see the same series).
TEST_F(LogsMetricsTest, MetricsJSONIsThePlatformsRecord) {
  ProcessResult r = orvex({"metrics", "api", "--range", "30d", "--json"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // The recorded request supplies both query text and variables for the direct call, so the two
  // answers can differ only by what orvex does to the record.
  sys::Json sent = emulator().requests("getServiceMetrics").back();
  sys::Json direct =
      emulator()
          .graphql(sent["json"]["query"], sent["variables"], "getServiceMetrics", "orx_test_u1")
          .json();
  sys::Json printed = sys::Json::parse(r.out);
  EXPECT_EQ(printed, direct["data"]["serviceMetrics"]);
  EXPECT_EQ(printed["cpuUsage"]["dataPoints"].size(), 50u);
  EXPECT_TRUE(printed.contains("diskUsageMB"));
  // A zero is printed like any other value, not dropped as if it were unset.
  EXPECT_EQ(printed["volumeSizeGi"], 0);
}

TEST_F(LogsMetricsTest, MetricsFailures) {
  // The range is checked before anything is asked of the metrics query, as the empty request list
  // below shows.
  ProcessResult r = orvex({"metrics", "api", "-r", "2h"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("  ✕ invalid metrics range \"2h\" (use 1h, 6h, 24h, 7d, 30d)\n"),
            std::string::npos)
      << r.err;
  EXPECT_TRUE(emulator().requests("getServiceMetrics").empty());

  r = orvex({"metrics", "ghost"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("  ✕ Service \"ghost\" not found\n"), std::string::npos) << r.err;

  // Here the failure is an error inside the GraphQL answer. The program puts "metrics: " before
  // the message and keeps the platform's text.
  emulator().injectFault(
      {{"operation", "getServiceMetrics"}, {"errors", {{{"message", "metrics store down"}}}}});
  r = orvex({"metrics", "api", "--json"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("{\"error\":\"metrics: "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("metrics store down"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace orvex::testsupport
