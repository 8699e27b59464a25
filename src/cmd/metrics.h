// CPU, memory and network metrics of a service: the `metrics` command and the Metrics section
// the service detail view reuses. The views condense at most 50 points per series into a
// header, a time window, two summary lines per series and a History table of at most eight
// evenly spread rows.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cmd/context.h"
#include "sdk/pending.h"
#include "sdk/records/metrics.h"
#include "sys/error.h"

namespace orvex::sdk {
class Client;  // sdk/client.h
}

namespace orvex::cmd {

// Points asked for per series, and the samples kept of a longer series.
inline constexpr int kMetricMaxPoints = 50;
// Rows of the History table.
inline constexpr int kMetricHistoryRows = 8;

// One point of a series as the views use it.
struct metricSample {
  std::string timestamp;  // as received
  double value = 0;
};

// The points of a series in order. A value that is not a finite number (no measurement) is
// left out: it can be neither averaged nor compared.
std::vector<metricSample> orvexMetricSamples(const sdk::MetricSeries& series);

// A range word ("1h", "6h", "24h", "7d", "30d"; trimmed, any case) and the platform's value.
struct metricRange {
  sdk::MetricTimeRange value;  // empty when the word is unknown
  std::string word;            // trimmed and lower-cased
  bool found = false;
};
metricRange resolveMetricTimeRange(std::string_view range);

// The metrics over `range` (at most 50 points per series) and the normalised range word, asked
// for now and taken with get(). Fails with "invalid metrics range \"…\" (use 1h, 6h, 24h, 7d,
// 30d)" without any request, or with "metrics: " and the request's error.
sdk::Pending<std::pair<sdk::ServiceMetrics, std::string>> fetchServiceMetrics(
    const sdk::Client& client, std::string_view serviceID, const std::string& range);

// The Metrics section for the detail view; a failure is one dim "! …" line, a service without
// data prints nothing.
void printMetricsResult(const Context& ctx,
                        const Result<std::pair<sdk::ServiceMetrics, std::string>>& fetched);
// The same section, fetched first.
void fetchAndPrintMetrics(const Context& ctx, const sdk::Client& client,
                          const std::string& serviceID, const std::string& range);

// Header, window line, summaries and History table; false (and nothing printed) when every
// series is empty.
bool printMetricsSection(const Context& ctx, const std::string& rangeWord,
                         const sdk::ServiceMetrics& metrics);

using metricFormatter = std::string (*)(double);
std::string formatCPU(double vcpus);         // "0.1250 vCPUs"
std::string formatCPUCell(double vcpus);     // "0.1250"
std::string formatMemory(double megabytes);  // "256.0 MB"
std::string formatBytesPerSecond(double v);  // "512 B/s", "1.50 KiB/s", … "1024 TiB/s"

// "current" and "avg/min/peak" lines, with the share of `limit` when it is above 0; nothing for
// an empty list.
void printMetricSeries(const Context& ctx, std::string_view label,
                       const std::vector<metricSample>& samples, metricFormatter format,
                       std::optional<double> limit);

// Up to eight rows spread over the longest list; the time column follows the CPU list.
void printMetricHistoryTable(const Context& ctx, const std::string& rangeWord,
                             const std::vector<metricSample>& cpu,
                             const std::vector<metricSample>& memory,
                             const std::vector<metricSample>& received,
                             const std::vector<metricSample>& transmitted);

struct metricStatsResult {
  double last = 0, average = 0, minimum = 0, maximum = 0;
};
// Of a non-empty list.
metricStatsResult metricStats(const std::vector<metricSample>& samples);

// The earliest first and the latest last time stamp of the non-empty lists (compared as
// texts); empty when no list has samples.
std::pair<std::string, std::string> metricWindowBounds(
    const std::vector<metricSample>& cpu, const std::vector<metricSample>& memory,
    const std::vector<metricSample>& received, const std::vector<metricSample>& transmitted);

// At most `max` samples spread evenly over the list, the first and the last always kept.
std::vector<metricSample> clampMetricSamples(std::vector<metricSample> samples,
                                             std::size_t max = kMetricMaxPoints);

// At most `wanted` distinct rising indices spread over 0..count-1, both ends included.
std::vector<std::size_t> selectEvenIndices(std::size_t count, std::size_t wanted);

// The sample shown in row `row` of `rows` when the list is stretched or squeezed over them.
const metricSample* sampleAtRelativeIndex(const std::vector<metricSample>& samples, std::size_t row,
                                          std::size_t rows);

// The time column's text: "HH:MM" in local time, with "MM-DD " before it for the ranges of a
// day or more; a dim dash without a sample; a time stamp that does not parse, as received.
std::string formatMetricTimeLabel(const Context& ctx, const metricSample* sample,
                                  std::string_view rangeWord);

}  // namespace orvex::cmd
