// Build and runtime logs of a service: the `logs` command and the pieces the service detail
// view reuses to embed "Build Logs" and "Runtime Logs" sections (reading the filter flags,
// normalising a time flag, clamping a line count, fetching and printing entries).
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command.h"
#include "cmd/context.h"
#include "sdk/pending.h"
#include "sdk/records/logs.h"
#include "sys/error.h"

namespace orvex::sdk {
class Client;  // sdk/client.h
}

namespace orvex::cmd {

// The most log lines one request asks for.
inline constexpr std::int64_t kMaxLogLines = 500;

// The text and time filters of a log request: the query trimmed, since and until empty or a
// normalised UTC time (see parseLogTimeFlag).
struct logFilterOptions {
  std::string query;
  std::string since;
  std::string until;

  bool used() const { return !query.empty() || !since.empty() || !until.empty(); }
};

// A line count in 0..500: negative counts become 0 (no limit sent: the platform decides),
// larger ones 500.
std::int64_t clampLogLines(std::int64_t lines);

// A signed duration such as "90s", "1h30m", "-1.5h" or "0": one or more decimal numbers, each
// with an optional fraction and a unit out of ns, us (µs), ms, s, m and h. No day unit. A
// value beyond the range of a 64-bit count of nanoseconds is refused.
std::optional<std::chrono::nanoseconds> parseDuration(std::string_view text);

// A --since/--until value, trimmed, as an RFC 3339 time in UTC ("2025-03-11T12:00:00.25Z": up
// to nine fractional digits, trailing zeros dropped). The text is an RFC 3339 time with a zone
// (any offset), or a duration before `now` (a negative one lies after it). Anything else fails
// with "use RFC3339 or a relative duration like 1h".
Result<std::string> parseLogTimeFlag(std::string_view text,
                                     std::chrono::system_clock::time_point now);

// The query flag named `queryFlag` (trimmed) and the "since" and "until" flags of `command`,
// normalised against the run's clock; fails with "invalid --since: …", "invalid --until: …" or
// "--since must be before --until" (equal instants pass).
Result<logFilterOptions> logFiltersFromCommand(const Context& ctx, const cli::Command& command,
                                               const std::string& queryFlag);

// One GetLogs request, sent now and its answer taken with get(); a limit of 0, like empty
// filters, is left out of it.
sdk::Pending<sdk::LogsResult> fetchServiceLogs(const sdk::Client& client,
                                               std::string_view serviceID, std::string_view logType,
                                               std::int64_t limit, const logFilterOptions& filters);

// One line per entry: the prefix, the dim time stamp, "[ERR] " or "[WRN] " for error and
// warning levels, and the message. On a terminal messages keep their colours, every other
// control sequence is made visible, and colour is reset after each line; elsewhere they are
// written byte for byte.
void printLogEntries(const Context& ctx, const std::vector<sdk::LogEntry>& entries,
                     std::string_view prefix);

// A titled section of log entries for the detail view: nothing when there are none, and a
// dim "! <title>: <error>" line when the request fails (the view goes on).
void printLogsSection(const Context& ctx, const Result<sdk::LogsResult>& result,
                      const std::string& title);
// The same section, fetched first.
void fetchAndPrintLogs(const Context& ctx, const sdk::Client& client, const std::string& serviceID,
                       const std::string& logType, std::int64_t limit,
                       const logFilterOptions& filters, const std::string& title);

}  // namespace orvex::cmd
