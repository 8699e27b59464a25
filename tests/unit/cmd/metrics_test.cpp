// The metrics command: value formats on their rounding edges, the even spreading of samples
// over at most 50 points and eight History rows, and the command's human and JSON output.
#include "cmd/metrics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "sdk/client.h"
#include "sdk/records.h"
#include "service_fixture.h"
#include "support/scoped_tz.h"

namespace orvex::testsupport {
namespace {

using cmd::metricSample;

// The formatters share one signature, so a row can pair any of them with a value and its text.
TEST(MetricFormatsTest, RoundToTheShownPrecision) {
  struct Case {
    cmd::metricFormatter format;
    double value;
    const char* expected;
  };
  // The unit and the number of decimals are chosen from the value before rounding: two decimals
  // below 10, one below 100, none from there on. So 99.96 prints as 100.0, and 1048575 bytes stay
  // in KiB although they round to 1024. Negative values choose by their size without the sign. CPU
  // and memory have one unit and a fixed number of decimals, so 1023.95 MB becomes 1024.0 MB.
  const Case cases[] = {
      {cmd::formatBytesPerSecond, 0, "0.00 B/s"},
      {cmd::formatBytesPerSecond, 512, "512 B/s"},
      {cmd::formatBytesPerSecond, 1023, "1023 B/s"},
      {cmd::formatBytesPerSecond, 1023.5, "1024 B/s"},  // still below the next unit
      {cmd::formatBytesPerSecond, 1024, "1.00 KiB/s"},
      {cmd::formatBytesPerSecond, 1536, "1.50 KiB/s"},
      {cmd::formatBytesPerSecond, 15360, "15.0 KiB/s"},
      {cmd::formatBytesPerSecond, 102399, "100.0 KiB/s"},  // 99.999 KiB/s: one decimal
      {cmd::formatBytesPerSecond, 1048575, "1024 KiB/s"},
      {cmd::formatBytesPerSecond, 1048576, "1.00 MiB/s"},
      {cmd::formatBytesPerSecond, 99.96, "100.0 B/s"},
      {cmd::formatBytesPerSecond, 9.995, "9.99 B/s"},   // just below the half in binary
      {cmd::formatBytesPerSecond, 9.996, "10.00 B/s"},  // two decimals below 10
      {cmd::formatBytesPerSecond, 0.125, "0.12 B/s"},   // an exact half goes to the even digit
      {cmd::formatBytesPerSecond, 0.375, "0.38 B/s"},
      {cmd::formatBytesPerSecond, std::pow(2.0, 40), "1.00 TiB/s"},
      {cmd::formatBytesPerSecond, std::pow(2.0, 50), "1024 TiB/s"},  // no unit past TiB/s
      {cmd::formatBytesPerSecond, std::pow(2.0, 60), "1048576 TiB/s"},
      {cmd::formatBytesPerSecond, -2048, "-2.00 KiB/s"},
      {cmd::formatBytesPerSecond, -1023, "-1023 B/s"},
      {cmd::formatCPU, 0.00005, "0.0001 vCPUs"},
      {cmd::formatCPU, 0.00015, "0.0001 vCPUs"},  // 0.000149999… in binary
      {cmd::formatCPU, 0.12345, "0.1235 vCPUs"},
      {cmd::formatCPU, 2.00005, "2.0000 vCPUs"},
      {cmd::formatCPUCell, 0.5, "0.5000"},
      {cmd::formatMemory, 0.05, "0.1 MB"},
      {cmd::formatMemory, 0.25, "0.2 MB"},
      {cmd::formatMemory, 0.35, "0.3 MB"},
      {cmd::formatMemory, 255.75, "255.8 MB"},
      {cmd::formatMemory, 1023.95, "1024.0 MB"},
  };
  for (const Case& c : cases) {
    // The expected text names the row, since the formatter in it has no readable form.
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(c.format(c.value), c.expected);
  }
}

// Timestamp and value both hold the sample's own index, so a test can read from the result which
// samples were taken.
std::vector<metricSample> samples(std::size_t n) {
  std::vector<metricSample> list;
  for (std::size_t i = 0; i < n; ++i) list.push_back({std::to_string(i), static_cast<double>(i)});
  return list;
}

// Reduces samples to their timestamps, which makes a picked set comparable as a plain list.
std::vector<std::string> stamps(const std::vector<metricSample>& list) {
  std::vector<std::string> out;
  for (const metricSample& s : list) out.push_back(s.timestamp);
  return out;
}

TEST(MetricSpreadTest, ClampKeepsBothEndsAndNeverTakesASampleTwice) {
  // Fifty samples are exactly the limit and pass unthinned.
  EXPECT_EQ(cmd::clampMetricSamples(samples(50)).size(), 50u);
  // The smallest case that must drop something. Slot i takes sample i * 50 / 49, rounded: slot 24
  // gives 24.49 and takes 24, slot 25 gives 25.51 and takes 26, so 25 is the one left out.
  std::vector<std::string> kept = stamps(cmd::clampMetricSamples(samples(51)));
  ASSERT_EQ(kept.size(), 50u);
  EXPECT_EQ(std::find(kept.begin(), kept.end(), "25"), kept.end());
  EXPECT_EQ(kept[24], "24");
  EXPECT_EQ(kept[25], "26");
  EXPECT_EQ(kept.back(), "50");
  for (std::size_t n : {52u, 99u, 100000u}) {
    std::vector<metricSample> list = cmd::clampMetricSamples(samples(n));
    ASSERT_EQ(list.size(), 50u);
    EXPECT_EQ(list.front().value, 0);
    EXPECT_EQ(list.back().value, static_cast<double>(n - 1));
    // Strictly rising values prove both that the order is kept and that no sample fills two slots.
    for (std::size_t i = 1; i < list.size(); ++i) EXPECT_LT(list[i - 1].value, list[i].value);
  }
}

TEST(MetricSpreadTest, EvenIndices) {
  using V = std::vector<std::size_t>;
  // The step is (50 - 1) / (8 - 1) = 7, so no index needs rounding.
  EXPECT_EQ(cmd::selectEvenIndices(50, 8), (V{0, 7, 14, 21, 28, 35, 42, 49}));
  // Here the step is 9 / 7, about 1.29. The third index is 2.57 and rounds to 3, the seventh is
  // 7.71 and rounds to 8, so the gaps at 2 and 7 are expected.
  EXPECT_EQ(cmd::selectEvenIndices(10, 8), (V{0, 1, 3, 4, 5, 6, 8, 9}));
  EXPECT_EQ(cmd::selectEvenIndices(12, 8), (V{0, 2, 3, 5, 6, 8, 9, 11}));
  // With fewer items than asked for, each index comes once and nothing is repeated to fill the
  // count.
  EXPECT_EQ(cmd::selectEvenIndices(5, 8), (V{0, 1, 2, 3, 4}));
  // A single pick has no distance to spread over, as the step would divide by 1 - 1, so the first
  // index is taken.
  EXPECT_EQ(cmd::selectEvenIndices(5, 1), (V{0}));
  EXPECT_EQ(cmd::selectEvenIndices(0, 8), V{});
  EXPECT_EQ(cmd::selectEvenIndices(5, 0), V{});
}

TEST(MetricSpreadTest, ShorterSeriesAreStretchedOverTheRows) {
  std::vector<metricSample> short25 = samples(25), one = samples(1);
  std::vector<std::string> shown;
  // The rows are picked on a scale of 50 and then mapped to series of other lengths. That keeps
  // columns with different sample counts in step by their relative position.
  for (std::size_t row : cmd::selectEvenIndices(50, 8)) {
    // Row 14 of 0 to 49 falls on 14 * 24 / 49 = 6.86 in a series of 25 and takes sample 7. The
    // first and last rows meet the first and last samples.
    shown.push_back(cmd::sampleAtRelativeIndex(short25, row, 50)->timestamp);
    // The address is compared because the function returns a pointer into the caller's list and
    // not a copy. The list must therefore outlive the pointer. A single sample serves every row.
    EXPECT_EQ(cmd::sampleAtRelativeIndex(one, row, 50), &one[0]);
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"0", "3", "7", "10", "14", "17", "21", "24"}));
  // No samples, or a scale of length zero, gives a null pointer, so a caller must check before
  // reading the sample.
  EXPECT_EQ(cmd::sampleAtRelativeIndex({}, 0, 8), nullptr);
  EXPECT_EQ(cmd::sampleAtRelativeIndex(short25, 0, 0), nullptr);
  // A row beyond the scale is held at the last sample and does not read past the end of the list.
  EXPECT_EQ(cmd::sampleAtRelativeIndex(short25, 3, 1)->timestamp, "24");
}

TEST(MetricSpreadTest, StatsAndNonNumbers) {
  // The last value is the last by position, not the largest. The average is (2 - 1 + 5 + 2) / 4 =
  // 2, and the negative minimum shows that zero is not used as a starting value.
  cmd::metricStatsResult stats = cmd::metricStats({{"a", 2}, {"b", -1}, {"c", 5}, {"d", 2}});
  EXPECT_EQ(stats.last, 2);
  EXPECT_EQ(stats.average, 2);
  EXPECT_EQ(stats.minimum, -1);
  EXPECT_EQ(stats.maximum, 5);

  // A value that is no number is no measurement: it leaves the sample list.
  sdk::MetricSeries series;
  // Left in, one NaN would turn the average into NaN, and an infinity would take over the maximum.
  series.DataPoints = {{"a", 1},
                       {"b", std::numeric_limits<double>::quiet_NaN()},
                       {"c", std::numeric_limits<double>::infinity()},
                       {"d", 3}};
  EXPECT_EQ(stamps(cmd::orvexMetricSamples(series)), (std::vector<std::string>{"a", "d"}));
}

TEST(MetricSpreadTest, TimeLabels) {
  // The labels are in local time, so the zone is fixed. Its half-hour offset changes the minutes
  // as well: 08:35 UTC is shown as 14:05.
  ScopedTZ tz("Asia/Kolkata");  // +05:30
  std::istringstream in;
  std::ostringstream out, err;
  cmd::Context ctx(in, out, err);
  // The fraction of a second does not round the minute up or appear in the label.
  metricSample sample{"2025-03-11T08:35:00.9Z", 1};
  EXPECT_EQ(cmd::formatMetricTimeLabel(ctx, &sample, "1h"), "14:05");
  EXPECT_EQ(cmd::formatMetricTimeLabel(ctx, &sample, "6h"), "14:05");
  // From 24h on the same clock time can occur on two days, so the label also carries the month and
  // the day.
  EXPECT_EQ(cmd::formatMetricTimeLabel(ctx, &sample, "24h"), "03-11 14:05");
  EXPECT_EQ(cmd::formatMetricTimeLabel(ctx, &sample, "30d"), "03-11 14:05");
  EXPECT_EQ(cmd::formatMetricTimeLabel(ctx, nullptr, "1h"), "—");
  // Every RFC 3339 year, also those a nanosecond count since 1970 cannot hold.
  metricSample later{"2300-06-01T00:00:00Z", 1}, early{"0001-01-01T12:00:00+01:00", 1};
  // Midnight UTC plus 5:30 gives 05:30 on the same day. The label has no year, so only the date
  // and time prove that 2300 was read correctly.
  EXPECT_EQ(cmd::formatMetricTimeLabel(ctx, &later, "7d"), "06-01 05:30");
  {
    ScopedTZ utc("UTC");  // no local mean time of the year 1 to reckon with
    // The offset in the text is applied first: 12:00 at +01:00 is 11:00 UTC.
    EXPECT_EQ(cmd::formatMetricTimeLabel(ctx, &early, "1h"), "11:00");
  }
  metricSample odd{"yesterday\x1b[2J", 1};
  // A timestamp that cannot be parsed is shown as it came instead of being dropped, and on a
  // terminal its escapes are made visible.
  EXPECT_EQ(cmd::formatMetricTimeLabel(ctx, &odd, "1h"), "yesterday\x1b[2J");
  ctx.outIsTerminal = true;
  EXPECT_EQ(cmd::formatMetricTimeLabel(ctx, &odd, "1h"), "yesterday\\x1b[2J");
}

// An empty list of points still gives a well-formed series with an empty dataPoints array, which
// is how the tests say that a metric has no data.
sys::Json series(std::initializer_list<std::pair<const char*, double>> points) {
  sys::Json list = sys::Json::array();
  for (auto [timestamp, value] : points)
    list.push_back({{"timestamp", timestamp}, {"value", value}});
  return {{"metric", "m"}, {"dataPoints", list}};
}

// The four series go by position: CPU, memory, received, sent. The default limits of 512 and 2
// make shares easy to check by hand, and a limit of 0 stands for none. Disk data stays empty
// unless a test writes it into the result.
sys::Json metricsAnswer(sys::Json cpu, sys::Json memory, sys::Json rx, sys::Json tx,
                        double memoryLimit = 512, double cpuLimit = 2) {
  return {{"serviceMetrics",
           {{"cpuUsage", cpu},
            {"memoryUsageMB", memory},
            {"networkReceiveBytesPerSec", rx},
            {"networkTransmitBytesPerSec", tx},
            {"memoryLimitMB", memoryLimit},
            {"cpuLimitVCPUs", cpuLimit},
            {"diskUsageMB", series({})},
            {"volumeSizeGi", 0}}}};
}

class MetricsCommandTest : public ServiceCommandTest {
 protected:
  // The window and the history print local times. With the zone fixed, the expected text does not
  // depend on the machine.
  ScopedTZ tz{"UTC"};
};

TEST_F(MetricsCommandTest, SummaryWindowAndHistory) {
  expectLookup();
  // The series differ in length and in start on purpose, and the expected request shows what the
  // command asks for without a range flag: one hour and 50 points.
  platform->respondTo("getServiceMetrics",
                      {{"serviceId", "svc_1"}, {"timeRange", "ONE_HOUR"}, {"maxDataPoints", 50}},
                      metricsAnswer(series({{"2025-03-11T12:00:00Z", 0.1},
                                            {"2025-03-11T12:01:00Z", 0.125},
                                            {"2025-03-11T12:02:00Z", 0.25}}),
                                    series({{"2025-03-11T11:59:00Z", 100},
                                            {"2025-03-11T12:00:00Z", 200.25},
                                            {"2025-03-11T12:01:00Z", 300}}),
                                    series({{"2025-03-11T12:03:00Z", 1536}}), series({})));
  InProcessResult r = run({"metrics", "api"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The window runs from the earliest stamp of any series, memory at 11:59, to the latest,
  // received bytes at 12:03. Its count of 3 is not the total of 7 points. Rows take their time
  // from the CPU series and match the others by position, so the 11:59 memory value stands beside
  // 12:00 and the single network value repeats. The average of 600.25 / 3 prints as 200.1 and 300
  // / 512 as 58.6%. A series without data has no summary lines but keeps its column.
  EXPECT_EQ(r.out,
            "\n  api\n"
            "\n  Metrics  (1h, up to 50 points)\n"
            "  Window     2025-03-11 11:59:00 -> 2025-03-11 12:03:00  (3 samples)\n"
            "  CPU        current 0.2500 vCPUs  12.5% of limit\n"
            "             avg 0.1583 vCPUs  min 0.1000 vCPUs  peak 0.2500 vCPUs  (limit 2.0000 "
            "vCPUs)\n"
            "  Memory     current 300.0 MB  58.6% of limit\n"
            "             avg 200.1 MB  min 100.0 MB  peak 300.0 MB  (limit 512.0 MB)\n"
            "  Net RX     current 1.50 KiB/s\n"
            "             avg 1.50 KiB/s  min 1.50 KiB/s  peak 1.50 KiB/s\n"
            "\n  History\n"
            "╭────────┬─────────┬───────────┬─────────────┬─────────╮\n"
            "│ TIME   │ CPU     │ MEMORY    │ NET RX      │ NET TX  │\n"
            "├────────┼─────────┼───────────┼─────────────┼─────────┤\n"
            "│ 12:00  │ 0.1000  │ 100.0 MB  │ 1.50 KiB/s  │ —       │\n"
            "│ 12:01  │ 0.1250  │ 200.2 MB  │ 1.50 KiB/s  │ —       │\n"
            "│ 12:02  │ 0.2500  │ 300.0 MB  │ 1.50 KiB/s  │ —       │\n"
            "╰────────┴─────────┴───────────┴─────────────┴─────────╯\n"
            "\n");
}

TEST_F(MetricsCommandTest, RangesLimitsAndEmptySeries) {
  // A range word in any case and with blanks; no CPU series: dashes under TIME and CPU; no
  // limits: no share.
  expectLookup();
  // The prepared answer is tied to these variables, so the test also proves that the flag became
  // TWENTY_FOUR_HOURS.
  platform->respondTo(
      "getServiceMetrics",
      {{"serviceId", "svc_1"}, {"timeRange", "TWENTY_FOUR_HOURS"}, {"maxDataPoints", 50}},
      metricsAnswer(series({}), series({{"2025-03-11T12:00:00Z", 64}}), series({}), series({}), 0,
                    0));
  InProcessResult r = run({"metrics", "api", "-r", " 24H "});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("  Metrics  (24h, up to 50 points)\n"), std::string::npos) << r.out;
  // The line break right after the value shows that the share is left out. With a limit of 0 it
  // would be a division by zero.
  EXPECT_NE(r.out.find("  Memory     current 64.0 MB\n"
                       "             avg 64.0 MB  min 64.0 MB  peak 64.0 MB\n"),
            std::string::npos)
      << r.out;
  // The one memory stamp does not move into the TIME column, because the times are read from the
  // CPU series alone.
  EXPECT_NE(r.out.find("│ —     │ —    │ 64.0 MB  │ —       │ —       │\n"), std::string::npos)
      << r.out;

  expectLookup();
  platform->respond("getServiceMetrics",
                    metricsAnswer(series({}), series({}), series({}), series({})));
  r = run({"metrics", "api", "--range", "30d"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Limits alone do not count as data. When all the series are empty, one line replaces the
  // window, the summary and the history.
  EXPECT_EQ(r.out, "\n  api\n  No metrics\n\n");
}

// The platform's "-0" stays a signed zero on the way through, and a large limit keeps its
// shortest digits.
TEST_F(MetricsCommandTest, NumbersKeepTheirSignAndShortestDigits) {
  // Zero and minus zero compare equal, so only the printed text can show whether the sign was
  // kept.
  const sys::Json answer = metricsAnswer(series({{"2025-03-11T12:00:00Z", -0.0}}), series({}),
                                         series({}), series({}), 123456789012345680000.0, 2);
  expectLookup();
  platform->respond("getServiceMetrics", answer);
  InProcessResult r = run({"metrics", "api"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The share keeps the sign too, as -0 / 2 is still minus zero.
  EXPECT_NE(r.out.find("  CPU        current -0.0000 vCPUs  -0.0% of limit\n"), std::string::npos)
      << r.out;
  expectLookup();
  platform->respond("getServiceMetrics", answer);
  r = run({"metrics", "api", "--json"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The newline belongs to the search text and rules out a form such as -0.0.
  EXPECT_NE(r.out.find("\"value\": -0\n"), std::string::npos) << r.out;
  // A value above the range of a 64-bit integer must print in full without an exponent, so it
  // cannot go through an integer type on the way.
  EXPECT_NE(r.out.find("\"memoryLimitMB\": 123456789012345680000,\n"), std::string::npos) << r.out;
}

TEST_F(MetricsCommandTest, JSONPassesEveryPointThrough) {
  sys::Json many = sys::Json::array();
  // Sixty points are more than the 50 of the human view, so a thinning step in the JSON path would
  // show up as a difference.
  for (int i = 0; i < 60; ++i)
    many.push_back({{"timestamp", "t" + std::to_string(i)}, {"value", i * 0.5}});
  sys::Json answer =
      metricsAnswer({{"metric", "cpu"}, {"dataPoints", many}}, series({}), series({}), series({}));
  answer["serviceMetrics"]["diskUsageMB"] = series({{"t0", 12.5}});
  answer["serviceMetrics"]["volumeSizeGi"] = 10;
  expectLookup();
  platform->respond("getServiceMetrics", answer);
  InProcessResult r = run({"metrics", "api", "--json"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // The parsed output must equal the platform's object without its outer serviceMetrics key.
  sys::Json printed = sys::parseJSON(r.out);
  EXPECT_EQ(printed, answer["serviceMetrics"]);
  // The values are floats, written back in their shortest plain form.
  EXPECT_NE(r.out.find("\"value\": 2\n"), std::string::npos) << r.out;  // 4 * 0.5
  EXPECT_NE(r.out.find("\"value\": 12.5\n"), std::string::npos) << r.out;
  // Whole numbers end without a decimal part, also in fields that hold fractions elsewhere.
  EXPECT_EQ(r.out.find(".0\n"), std::string::npos) << r.out;
  // The keys must come in the order of the platform's answer and not sorted by name, which a
  // comparison with each key looked up would not reveal.
  std::vector<std::string> keys;
  for (auto& [key, value] : printed.items()) keys.push_back(key);
  EXPECT_EQ(keys,
            (std::vector<std::string>{"cpuUsage", "memoryUsageMB", "networkReceiveBytesPerSec",
                                      "networkTransmitBytesPerSec", "memoryLimitMB",
                                      "cpuLimitVCPUs", "diskUsageMB", "volumeSizeGi"}));
}

TEST_F(MetricsCommandTest, Failures) {
  // The range is checked after the lookup, so an unknown service is named first.
  platform->respond("listProjects", {{"projectList", {{"nodes", sys::Json::array()}}}});
  platform->respond("listServices", {{"serviceList", {{"nodes", sys::Json::array()}}}});
  // The range 2h is invalid as well, so the message shows which of the two checks ran first.
  InProcessResult r = run({"metrics", "ghost", "-r", "2h"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "  ▸ workspace=default\n  ✕ Service \"ghost\" not found\n");

  expectLookup();
  // The quote inside the range is escaped in the message, and the message lists the accepted
  // words.
  r = run({"metrics", "api", "-r", "2\"h"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "  ▸ workspace=default\n  ✕ invalid metrics range \"2\\\"h\" (use 1h, 6h, 24h, 7d, "
            "30d)\n");
  // A range that cannot be translated must stop the command before any metrics request goes out.
  // The check stands ahead of the next run, which does send one.
  EXPECT_TRUE(platform->sent("getServiceMetrics").empty());

  expectLookup();
  platform->respondError("getServiceMetrics", "metrics store down");
  r = run({"metrics", "api", "--json"});
  EXPECT_EQ(r.status, 1);
  // The newline at the end of the platform's error stays part of the text, so it appears escaped
  // inside the JSON string.
  EXPECT_EQ(r.err, "{\"error\":\"metrics: input: metrics store down\\n\"}\n");
}

// A platform that breaks its schema with a null value or a null point must not stop the view.
TEST_F(MetricsCommandTest, NullValuesDoNotStopTheView) {
  // One good point keeps the series from being empty. Without it the command could succeed by
  // printing "No metrics" and never reach the broken points.
  sys::Json cpu = series({{"2025-03-11T12:00:00Z", 0.5}});
  cpu["dataPoints"].push_back({{"timestamp", "2025-03-11T12:01:00Z"}, {"value", nullptr}});
  // This is a null in place of a whole point, so there is not even an object from which to read a
  // timestamp.
  cpu["dataPoints"].push_back(nullptr);
  expectLookup();
  platform->respond("getServiceMetrics", metricsAnswer(cpu, series({}), series({}), series({})));
  InProcessResult r = run({"metrics", "api"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Reaching the history shows that the view went on past the summary. The test does not fix how
  // the broken points are shown.
  EXPECT_NE(r.out.find("  History\n"), std::string::npos) << r.out;
}

// The detail view's section: nothing for a service without data, one dim line for a failure.
TEST_F(MetricsCommandTest, DetailViewSection) {
  cmd::Context& ctx = direct;
  std::ostringstream& out = directOut;
  sdk::Client client = ctx.newClient();

  platform->respond("getServiceMetrics",
                    metricsAnswer(series({}), series({}), series({}), series({})));
  cmd::fetchAndPrintMetrics(ctx, client, "svc_1", "7D");
  // Unlike the command, the section prints neither a heading nor "No metrics", so a service
  // without data adds nothing to the view.
  EXPECT_EQ(out.str(), "");
  // The range goes through the same reading as the flag, so an upper-case 7D is accepted here too.
  EXPECT_EQ(platform->sent("getServiceMetrics").back()["variables"]["timeRange"], "SEVEN_DAYS");

  // The bad range is printed to the view's own output as a note and does not end the caller. The
  // stream was still empty after the first call, so the text checked is this call's alone.
  cmd::fetchAndPrintMetrics(ctx, client, "svc_1", "1w");
  EXPECT_EQ(out.str(), "\n  ! invalid metrics range \"1w\" (use 1h, 6h, 24h, 7d, 30d)\n");
}

}  // namespace
}  // namespace orvex::testsupport
