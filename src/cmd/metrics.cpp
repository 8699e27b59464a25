// `orvex metrics` and the Metrics section of the service detail view.
#include "cmd/metrics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include <fmt/format.h>

#include "cli/text.h"
#include "cmd/command.h"
#include "cmd/commands.h"
#include "cmd/fatal.h"
#include "cmd/root.h"
#include "cmd/services.h"
#include "config/config.h"
#include "sdk/client.h"
#include "sdk/records/metrics.h"
#include "sdk/records/services.h"
#include "term/layout.h"
#include "term/style.h"
#include "term/text.h"
#include "term/timefmt.h"

namespace orvex::cmd {
namespace {

// Fetches a service's CPU, memory and network series and condenses them into terminal text or, for
// the command, raw JSON. fetchServiceMetrics checks the range word against the table below, starts
// the request and hands back a Pending; its get() yields the metrics paired with the normalised
// word, which later decides how time labels look. printMetricsSection turns each series into
// samples, thins them and passes the same four lists to the window line, the summaries and the
// History table. The lists may differ in length, so the table matches them by relative position,
// not by time stamp.
constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kRanges = {{
    {"1h", sdk::kMetricTimeRangeOneHour},
    {"6h", sdk::kMetricTimeRangeSixHours},
    {"24h", sdk::kMetricTimeRangeTwentyFourHours},
    {"7d", sdk::kMetricTimeRangeSevenDays},
    {"30d", sdk::kMetricTimeRangeThirtyDays},
}};

// round(i × (n − 1) ÷ (m − 1)), halves up: index i of m spread evenly over n. In whole
// numbers, which are exact and keep libm out of the binary.
std::size_t spreadIndex(std::size_t i, std::size_t n, std::size_t m) {
  // Adding m − 1, half the divisor, before the truncating division rounds to nearest: for n = 4
  // and m = 3, index 1 is 1.5 and (6 + 2) ÷ 4 gives 2. Needs n ≥ 1, or n − 1 wraps around, and m ≥
  // 2, or the divisor is 0; callers treat a single slot separately.
  return (2 * i * (n - 1) + (m - 1)) / (2 * (m - 1));
}

// A shorter list still fills its whole column, because sampleAtRelativeIndex repeats samples. In
// the History table the dash therefore marks a series without a single sample.
std::string formatMetricValueAt(const term::Palette& palette,
                                const std::vector<metricSample>& samples, std::size_t row,
                                std::size_t rows, metricFormatter format) {
  const metricSample* sample = sampleAtRelativeIndex(samples, row, rows);
  return sample ? format(sample->value) : palette.dim("—");
}

struct MetricsOptions {
  std::string name;
  std::string range;
};

void runMetrics(Context& ctx, const MetricsOptions& opts) {
  sdk::Client client = ctx.newClient();
  // The request takes the service's ID, so the name is looked up first. This also means an unknown
  // service is reported before an invalid range.
  std::optional<sdk::Service> service = findServiceWithClient(ctx, client, opts.name);
  // Must not return: the optional is dereferenced on the next line.
  if (!service) fatal(fmt::format("Service {} not found", cli::text::quote(opts.name)));
  auto [metrics, rangeWord] = orFatal(fetchServiceMetrics(client, service->ID, opts.range).get());
  // The JSON carries the metrics as fetched, before non-finite points are dropped and long series
  // thinned.
  if (ctx.jsonOutput) {
    printJSON(ctx, metrics);
    return;
  }
  ctx.out() << "\n  " << ctx.palette().title(ctx.outLine(service->Name)) << '\n';
  // False means that nothing was printed, so the "No metrics" line directly follows the service
  // name.
  if (!printMetricsSection(ctx, rangeWord, metrics))
    ctx.out() << ctx.palette().dim("  No metrics") << '\n';
  ctx.out() << '\n';
}

}  // namespace

std::vector<metricSample> orvexMetricSamples(const sdk::MetricSeries& series) {
  std::vector<metricSample> samples;
  samples.reserve(series.DataPoints.size());
  for (const sdk::MetricDataPoint& point : series.DataPoints) {
    // Dropping points here can leave the lists with different lengths even when the series arrived
    // equally long, so one row index cannot be used for all of them directly.
    if (std::isfinite(point.Value)) samples.push_back({point.Timestamp.str(), point.Value});
  }
  return samples;
}

metricRange resolveMetricTimeRange(std::string_view range) {
  metricRange result;
  // " 7D " becomes "7d" and matches. An unknown word is kept in the result too, with found left
  // false.
  result.word = term::lowerASCII(config::trimUnicodeSpace(range));
  for (auto [word, value] : kRanges) {
    if (word == result.word) {
      result.value = std::string(value);
      result.found = true;
    }
  }
  return result;
}

sdk::Pending<std::pair<sdk::ServiceMetrics, std::string>> fetchServiceMetrics(
    const sdk::Client& client, std::string_view serviceID, const std::string& range) {
  using Fetched = std::pair<sdk::ServiceMetrics, std::string>;
  metricRange resolved = resolveMetricTimeRange(range);
  if (!resolved.found) {
    std::string text =
        fmt::format("invalid metrics range {} (use 1h, 6h, 24h, 7d, 30d)", cli::text::quote(range));
    // A bad range becomes a Pending that fails on get(), so callers handle it on the same path as
    // a failed request. The message quotes the range as typed, not the trimmed word.
    return sdk::Pending<Fetched>([text]() -> Result<Fetched> { return fail(text); });
  }
  // The request starts here, not in get(). The closure shares ownership of it, which keeps it
  // alive until the answer is taken; the captured pointer is const inside the lambda, but the
  // Pending it points to is not, so get() can be called on it.
  auto metrics = std::make_shared<sdk::Pending<sdk::ServiceMetrics>>(
      client.StartGetMetrics(serviceID, resolved.value, kMetricMaxPoints));
  return sdk::Pending<Fetched>([metrics, word = std::move(resolved.word)]() -> Result<Fetched> {
    Result<sdk::ServiceMetrics> answer = metrics->get();
    if (!answer) return fail(answer.error().wrap("metrics"));
    return std::pair{std::move(*answer), word};
  });
}

void fetchAndPrintMetrics(const Context& ctx, const sdk::Client& client,
                          const std::string& serviceID, const std::string& range) {
  printMetricsResult(ctx, fetchServiceMetrics(client, serviceID, range).get());
}

void printMetricsResult(const Context& ctx,
                        const Result<std::pair<sdk::ServiceMetrics, std::string>>& fetched) {
  if (!fetched) {
    ctx.out() << "\n  " << ctx.palette().error("!") << ' '
              << ctx.palette().dim(ctx.outText(fetched.error().message())) << '\n';
    return;
  }
  // The result is ignored: unlike the command, the detail view says nothing about a service
  // without data.
  printMetricsSection(ctx, fetched->second, fetched->first);
}

bool printMetricsSection(const Context& ctx, const std::string& rangeWord,
                         const sdk::ServiceMetrics& metrics) {
  // Filtering comes before thinning, so that the 50 places go to usable values only.
  std::vector<metricSample> cpu = clampMetricSamples(orvexMetricSamples(metrics.CPUUsage));
  std::vector<metricSample> memory = clampMetricSamples(orvexMetricSamples(metrics.MemoryUsageMB));
  std::vector<metricSample> received =
      clampMetricSamples(orvexMetricSamples(metrics.NetworkReceiveBytesPerSec));
  std::vector<metricSample> transmitted =
      clampMetricSamples(orvexMetricSamples(metrics.NetworkTransmitBytesPerSec));
  // The longest list after thinning; the window line shows this number, not the number of points
  // received.
  std::size_t count = std::max({cpu.size(), memory.size(), received.size(), transmitted.size()});
  if (count == 0) return false;
  auto [earliest, latest] = metricWindowBounds(cpu, memory, received, transmitted);

  ctx.out() << "\n  " << ctx.palette().bold("Metrics") << "  "
            << ctx.palette().dim(fmt::format("({}, up to {} points)", rangeWord, kMetricMaxPoints))
            << '\n';
  // Time stamps are kept as received and may be empty; the window line is then left out while the
  // rest of the section still prints.
  if (!earliest.empty() && !latest.empty()) {
    ctx.out() << fmt::format("  {:<10} {} -> {}  {}\n", "Window",
                             ctx.palette().dim(ctx.outText(term::fmtTime(earliest))),
                             ctx.palette().dim(ctx.outText(term::fmtTime(latest))),
                             ctx.palette().dim(fmt::format("({} samples)", count)));
  }
  printMetricSeries(ctx, "CPU", cpu, formatCPU, metrics.CPULimitVCPUs);
  printMetricSeries(ctx, "Memory", memory, formatMemory, metrics.MemoryLimitMB);
  printMetricSeries(ctx, "Net RX", received, formatBytesPerSecond, std::nullopt);
  printMetricSeries(ctx, "Net TX", transmitted, formatBytesPerSecond, std::nullopt);
  printMetricHistoryTable(ctx, rangeWord, cpu, memory, received, transmitted);
  return true;
}

std::string formatCPU(double vcpus) {
  return fmt::format("{:.4f} vCPUs", vcpus);
}
std::string formatCPUCell(double vcpus) {
  return fmt::format("{:.4f}", vcpus);
}
std::string formatMemory(double megabytes) {
  return fmt::format("{:.1f} MB", megabytes);
}

std::string formatBytesPerSecond(double v) {
  static constexpr std::array<const char*, 5> kUnits = {"B/s", "KiB/s", "MiB/s", "GiB/s", "TiB/s"};
  std::size_t unit = 0;
  double magnitude = std::fabs(v);
  double divisor = 1;  // 1024 to the unit's power, exact
  // The unit is chosen by magnitude, so negative values scale alike: -2048 gives "-2.00 KiB/s".
  // The loop stops at the last unit, and larger values simply grow in TiB/s.
  while (magnitude >= 1024 && unit < kUnits.size() - 1) {
    magnitude /= 1024;
    divisor *= 1024;
    ++unit;
  }
  double scaled = v / divisor;
  // Fewer decimals as the number grows, for about three significant digits: 1536 gives "1.50
  // KiB/s", 12800 "12.5 KiB/s", 512 "512 B/s". The tests see the unrounded value, so 1023.9 prints
  // as "1024 B/s".
  if (std::fabs(scaled) >= 100) return fmt::format("{:.0f} {}", scaled, kUnits[unit]);
  if (std::fabs(scaled) >= 10) return fmt::format("{:.1f} {}", scaled, kUnits[unit]);
  return fmt::format("{:.2f} {}", scaled, kUnits[unit]);
}

void printMetricSeries(const Context& ctx, std::string_view label,
                       const std::vector<metricSample>& samples, metricFormatter format,
                       std::optional<double> limit) {
  if (samples.empty()) return;
  metricStatsResult stats = metricStats(samples);
  // A limit of 0 counts as no limit, which also keeps it out of the division. With a current value
  // of 0.125 and a limit of 0.5 the share is 25.0%; it is not capped at 100.
  if (limit && *limit > 0) {
    ctx.out() << fmt::format("  {:<10} current {}  {} of limit\n", label, format(stats.last),
                             ctx.palette().dim(fmt::format("{:.1f}%", stats.last / *limit * 100)));
    ctx.out() << fmt::format("  {:<10} avg {}  min {}  peak {}  {}\n", "", format(stats.average),
                             format(stats.minimum), format(stats.maximum),
                             ctx.palette().dim(fmt::format("(limit {})", format(*limit))));
  } else {
    ctx.out() << fmt::format("  {:<10} current {}\n", label, format(stats.last));
    ctx.out() << fmt::format("  {:<10} avg {}  min {}  peak {}\n", "", format(stats.average),
                             format(stats.minimum), format(stats.maximum));
  }
}

void printMetricHistoryTable(const Context& ctx, const std::string& rangeWord,
                             const std::vector<metricSample>& cpu,
                             const std::vector<metricSample>& memory,
                             const std::vector<metricSample>& received,
                             const std::vector<metricSample>& transmitted) {
  std::size_t rows = std::max({cpu.size(), memory.size(), received.size(), transmitted.size()});
  if (rows == 0) return;
  std::vector<std::vector<std::string>> table;
  // With 50 rows to choose from, the eight picked are 0, 7, 14 and so on up to 49. In a list of 25
  // samples, row 7 then maps to sample 3 (7 × 24 ÷ 49 ≈ 3.4).
  for (std::size_t row : selectEvenIndices(rows, kMetricHistoryRows)) {
    table.push_back(
        {formatMetricTimeLabel(ctx, sampleAtRelativeIndex(cpu, row, rows), rangeWord),
         formatMetricValueAt(ctx.palette(), cpu, row, rows, formatCPUCell),
         formatMetricValueAt(ctx.palette(), memory, row, rows, formatMemory),
         formatMetricValueAt(ctx.palette(), received, row, rows, formatBytesPerSecond),
         formatMetricValueAt(ctx.palette(), transmitted, row, rows, formatBytesPerSecond)});
  }
  if (table.empty()) return;
  ctx.out() << '\n'
            << ctx.palette().bold("  History") << '\n'
            << term::styledTable(ctx.palette(), {"TIME", "CPU", "MEMORY", "NET RX", "NET TX"},
                                 table)
            << '\n';
}

metricStatsResult metricStats(const std::vector<metricSample>& samples) {
  metricStatsResult stats;
  // Reads the back and front unchecked and later divides by the size, so the list must not be
  // empty; printMetricSeries returns early in that case. "Last" is the newest value only if the
  // points arrive in time order.
  stats.last = samples.back().value;
  // Starting from a real sample instead of 0 keeps an all-positive series from reporting a minimum
  // of 0.
  stats.minimum = stats.maximum = samples.front().value;
  double sum = 0;
  for (const metricSample& sample : samples) {
    sum += sample.value;
    stats.minimum = std::min(stats.minimum, sample.value);
    stats.maximum = std::max(stats.maximum, sample.value);
  }
  stats.average = sum / static_cast<double>(samples.size());
  return stats;
}

std::pair<std::string, std::string> metricWindowBounds(
    const std::vector<metricSample>& cpu, const std::vector<metricSample>& memory,
    const std::vector<metricSample>& received, const std::vector<metricSample>& transmitted) {
  std::string earliest, latest;
  for (const std::vector<metricSample>* list : {&cpu, &memory, &received, &transmitted}) {
    if (list->empty()) continue;
    // Text order equals time order only while the stamps share one zone and format. Just the ends
    // of each list are compared, so each must already be in time order.
    if (earliest.empty() || list->front().timestamp < earliest) earliest = list->front().timestamp;
    if (latest.empty() || list->back().timestamp > latest) latest = list->back().timestamp;
  }
  return {earliest, latest};
}

std::vector<metricSample> clampMetricSamples(std::vector<metricSample> samples, std::size_t max) {
  if (samples.size() <= max) return samples;
  std::vector<metricSample> kept;
  kept.reserve(max);
  for (std::size_t i = 0; i < max; ++i) {
    // Moving out is fine because no index repeats: the list is longer than max, so neighbouring
    // picks lie more than one apart. 100 samples cut to 50 keep 0, 2, … 99. A max of 1 keeps the
    // first sample and avoids spreadIndex's division by zero.
    kept.push_back(std::move(samples[max == 1 ? 0 : spreadIndex(i, samples.size(), max)]));
  }
  return kept;
}

std::vector<std::size_t> selectEvenIndices(std::size_t count, std::size_t wanted) {
  std::vector<std::size_t> indices;
  if (count < 1 || wanted < 1) return indices;
  // With too few entries each index is taken once; spreading 5 over 8 slots would repeat some.
  if (wanted >= count) {
    for (std::size_t i = 0; i < count; ++i) indices.push_back(i);
    return indices;
  }
  for (std::size_t j = 0; j < wanted; ++j) {
    std::size_t index = wanted == 1 ? 0 : spreadIndex(j, count, wanted);
    if (indices.empty() || indices.back() != index) indices.push_back(index);
  }
  return indices;
}

const metricSample* sampleAtRelativeIndex(const std::vector<metricSample>& samples, std::size_t row,
                                          std::size_t rows) {
  if (samples.empty() || rows == 0) return nullptr;
  std::size_t n = samples.size();
  // The pointer returned refers into the caller's list and is valid only while that list lives
  // unchanged.
  if (n == rows) return row < n ? &samples[row] : nullptr;
  // A single row shows the newest end of the list, and spreadIndex could not divide for it.
  if (rows == 1) return &samples.back();
  // Three samples over five rows give 0, 1, 1, 2, 2. The cap matters only for a row at or beyond
  // `rows`, which would otherwise run past the end.
  return &samples[std::min(spreadIndex(row, n, rows), n - 1)];
}

std::string formatMetricTimeLabel(const Context& ctx, const metricSample* sample,
                                  std::string_view rangeWord) {
  if (!sample) return ctx.palette().dim("—");
  std::optional<term::Instant> instant = term::parseRFC3339Instant(sample->timestamp);
  if (!instant) return ctx.outText(sample->timestamp);
  std::tm local = term::localTime(instant->seconds);
  // Expects the normalised word; "7D" would not match here. Over a day or more the clock time
  // alone would be ambiguous, so the date goes first: "03-05 09:07". tm_mon counts from 0, hence
  // the + 1.
  if (rangeWord == "24h" || rangeWord == "7d" || rangeWord == "30d") {
    return fmt::format("{:02}-{:02} {:02}:{:02}", local.tm_mon + 1, local.tm_mday, local.tm_hour,
                       local.tm_min);
  }
  return fmt::format("{:02}:{:02}", local.tm_hour, local.tm_min);
}

std::unique_ptr<cli::Command> newMetricsCommand() {
  auto command = std::make_unique<Command>(ContextUse::Validate);
  command->use = "metrics <name>";
  command->shortDescription = "View CPU/memory/network metrics for a service";
  command->examples =
      "# View the last hour of metrics\n"
      "orvex metrics myapi\n\n"
      "# View the last 7 days\n"
      "orvex metrics myapi --range 7d\n\n"
      "# View the last 24 hours\n"
      "orvex metrics myapi --range 24h\n\n"
      "# Output raw metric series as JSON\n"
      "orvex metrics myapi --range 30d --json";
  // The handler reads args[0] without a check and relies on this.
  command->args = exactArgs(1);
  // The text is not validated at this point; fetchServiceMetrics does that when the command runs.
  command->flags().addText("range", 'r', "1h", "Metrics range: 1h, 6h, 24h, 7d, 30d");
  command->run = handler([](Context& ctx, const cli::Command& c, const Args& args) {
    runMetrics(ctx, {.name = args[0], .range = c.getText("range")});
  });
  return command;
}

}  // namespace orvex::cmd
