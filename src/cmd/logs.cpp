// `orvex logs` and the log helpers of the service detail view.
#include "cmd/logs.h"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "cli/text.h"
#include "cmd/command.h"
#include "cmd/commands.h"
#include "cmd/fatal.h"
#include "cmd/root.h"
#include "cmd/services.h"
#include "config/config.h"
#include "sdk/client.h"
#include "sdk/records/logs.h"
#include "sdk/records/services.h"
#include "term/style.h"
#include "term/text.h"
#include "term/timefmt.h"
#include "term/visible.h"

namespace orvex::cmd {
namespace {

// Used as the whole error by parseLogTimeFlag, while logFiltersFromCommand wraps it with the name
// of the flag at fault.
constexpr const char* kTimeFlagHelp = "use RFC3339 or a relative duration like 1h";

// Nanoseconds per unit. A unit is the whole run of characters up to the next digit or point,
// so "1hx" or "1 h" name no unit.
std::optional<std::uint64_t> unitNanos(std::string_view unit) {
  if (unit == "ns") return 1;
  if (unit == "us" || unit == "\u00b5s" || unit == "\u03bcs") return 1'000;  // micro sign, mu
  if (unit == "ms") return 1'000'000;
  if (unit == "s") return 1'000'000'000;
  if (unit == "m") return 60'000'000'000;
  if (unit == "h") return 3'600'000'000'000;
  return std::nullopt;
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Fractions are exact: the digits (at most 18 are kept, far below a nanosecond of any unit)
// times the unit, divided by their scale, need more than 64 bits.
__extension__ typedef unsigned __int128 Wide;

// The parsed time flag as an instant; nullopt when it is neither form. Any RFC 3339 time is
// taken (years 0000 to 9999), and any duration: counted in seconds and nanoseconds, now less
// the longest (about 292 years) still lies well within those years.
std::optional<term::Instant> parseLogTime(std::string_view text,
                                          std::chrono::system_clock::time_point now) {
  std::string trimmed = config::trimUnicodeSpace(text);
  if (std::optional<term::Instant> instant = term::parseRFC3339Instant(trimmed)) return instant;
  std::optional<std::chrono::nanoseconds> duration = parseDuration(trimmed);
  if (!duration) return std::nullopt;
  using std::chrono::seconds;
  // Whole seconds and the rest apart, so that no count of nanoseconds overflows.
  const auto nowSeconds = std::chrono::floor<seconds>(now);
  const auto back = std::chrono::duration_cast<seconds>(*duration);
  std::int64_t nanos =
      std::chrono::duration_cast<std::chrono::nanoseconds>(now - nowSeconds).count() -
      (*duration % seconds{1}).count();
  term::Instant at{std::chrono::sys_seconds{nowSeconds.time_since_epoch() - back}, nanos};
  if (at.nanos < 0) {
    at.nanos += 1'000'000'000;
    at.seconds -= seconds{1};
  } else if (at.nanos >= 1'000'000'000) {
    at.nanos -= 1'000'000'000;
    at.seconds += seconds{1};
  }
  return at;
}

// Only errors and warnings are tagged; "warning", "info" and an empty level are not.
std::string levelTag(const term::Palette& palette, std::string_view level) {
  std::string lower = term::lowerASCII(level);
  if (lower == "err" || lower == "error") return palette.error("[ERR] ");
  if (lower == "warn") return palette.warn("[WRN] ");
  return "";
}

// A log message as it may reach standard output. Applications colour their lines, so on a
// terminal SGR sequences stay; any other sequence is shown, not obeyed. A colour (or hidden
// text) left switched on by a message is switched off before the next line.
std::string logMessage(const Context& ctx, std::string_view message) {
  if (!ctx.outIsTerminal) return std::string(message);
  std::string shown = term::visibleControls(message, true);
  // An escape byte still present after the filtering belongs to a kept colour sequence; messages
  // without one get no reset appended.
  if (shown.find('\x1b') != std::string::npos) shown += "\x1b[0m";
  return shown;
}

struct LogsOptions {
  std::string name;
  bool build = false;
  bool deploy = false;
  std::int64_t lines = 100;
};

void runLogs(Context& ctx, const cli::Command& command, const LogsOptions& opts) {
  std::string logType = opts.build || opts.deploy ? "BUILD" : "RUNTIME";
  std::int64_t lines = clampLogLines(opts.lines);
  sdk::Client client = ctx.newClient();
  std::optional<sdk::Service> service = findServiceWithClient(ctx, client, opts.name);
  if (!service) fatal(fmt::format("Service {} not found", cli::text::quote(opts.name)));
  logFilterOptions filters = orFatal(logFiltersFromCommand(ctx, command, "query"));
  sdk::LogsResult result =
      orFatal(fetchServiceLogs(client, service->ID, logType, lines, filters).get());
  if (ctx.jsonOutput) {
    printJSON(ctx, result);
    return;
  }
  if (result.Entries.empty()) {
    ctx.out() << ctx.palette().dim("  No logs") << '\n';
    return;
  }
  printLogEntries(ctx, result.Entries, "");
  if (result.HasMore) {
    ctx.out() << ctx.palette().dim(fmt::format("\n  ... more available — use -n {}", lines + 100))
              << '\n';
  }
}

}  // namespace

std::int64_t clampLogLines(std::int64_t lines) {
  return std::clamp<std::int64_t>(lines, 0, kMaxLogLines);
}

// Gathers the magnitude as an unsigned sum of number-and-unit terms and applies the sign last.
// Terms may come in any order and may repeat: "1h30m", "30m1h" and "90m" all give
// 5,400,000,000,000.
std::optional<std::chrono::nanoseconds> parseDuration(std::string_view text) {
  constexpr std::uint64_t kLimit = std::uint64_t{1} << 63;  // |INT64_MIN|
  std::string_view s = text;
  bool negative = false;
  // One sign covers the whole text. A later one ends up inside a unit, so "1h-30m" fails on the
  // unknown unit "h-".
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  // The only number allowed without a unit, and only in this spelling: "0", "+0" and "-0" pass,
  // "00" does not.
  if (s == "0") return std::chrono::nanoseconds{0};
  // Catches a lone sign as well as empty text; without this the loop would not run and both would
  // count as zero.
  if (s.empty()) return std::nullopt;
  std::uint64_t total = 0;
  while (!s.empty()) {
    // Can only fail on the first term, as in "h1": after that, each unit has been read up to the
    // next digit or point.
    if (s.front() != '.' && !isDigit(s.front())) return std::nullopt;
    std::uint64_t whole = 0;
    bool hasWhole = false;
    while (!s.empty() && isDigit(s.front())) {
      std::uint64_t digit = static_cast<std::uint64_t>(s.front() - '0');
      // Rearranged from whole * 10 + digit > kLimit so that the test itself cannot wrap.
      if (whole > (kLimit - digit) / 10) return std::nullopt;
      whole = whole * 10 + digit;
      hasWhole = true;
      s.remove_prefix(1);
    }
    std::uint64_t fraction = 0, scale = 1;
    bool hasFraction = false;
    if (!s.empty() && s.front() == '.') {
      s.remove_prefix(1);
      // Digits past the eighteenth are consumed but not counted, which keeps `fraction` and
      // `scale` within 64 bits, since 10^18 still fits. "1.25h" leaves fraction 25 and scale 100.
      for (int kept = 0; !s.empty() && isDigit(s.front()); s.remove_prefix(1)) {
        hasFraction = true;
        if (kept < 18) {
          fraction = fraction * 10 + static_cast<std::uint64_t>(s.front() - '0');
          scale *= 10;
          ++kept;
        }
      }
    }
    // Digits on one side of the point are enough, so ".5s" and "5.s" are accepted, while ".s" is
    // refused.
    if (!hasWhole && !hasFraction) return std::nullopt;
    std::size_t unitLength = 0;
    while (unitLength < s.size() && s[unitLength] != '.' && !isDigit(s[unitLength])) ++unitLength;
    std::optional<std::uint64_t> unit = unitNanos(s.substr(0, unitLength));
    if (!unit) return std::nullopt;  // missing or unknown unit
    s.remove_prefix(unitLength);
    // Dividing first keeps the product below from wrapping. For hours the quotient is 2562047, so
    // "2562048h" is refused here.
    if (whole > kLimit / *unit) return std::nullopt;
    std::uint64_t value = whole * *unit;
    // The fraction adds less than one unit, so the sum cannot wrap before the next check. In
    // "1.5h" it is 5 × 3,600,000,000,000 ÷ 10, or 30 minutes. The division rounds down, so "0.5ns"
    // adds nothing.
    value += static_cast<std::uint64_t>(Wide{fraction} * *unit / scale);
    // `value` is tested first because kLimit - value would wrap if it were larger; the subtraction
    // in turn avoids a wrapping total + value.
    if (value > kLimit || total > kLimit - value) return std::nullopt;
    total += value;
  }
  if (negative) {
    // -2^63 is the one magnitude only a negative value reaches.
    return std::chrono::nanoseconds{total == kLimit ? std::numeric_limits<std::int64_t>::min()
                                                    : -static_cast<std::int64_t>(total)};
  }
  // A total of 2^63 was let through the loop for the negative case; as a positive count it is one
  // more than the type holds.
  if (total == kLimit) return std::nullopt;
  return std::chrono::nanoseconds{static_cast<std::int64_t>(total)};
}

Result<std::string> parseLogTimeFlag(std::string_view text,
                                     std::chrono::system_clock::time_point now) {
  std::optional<term::Instant> instant = parseLogTime(text, now);
  if (!instant) return fail(kTimeFlagHelp);
  return term::formatRFC3339(*instant);
}

Result<logFilterOptions> logFiltersFromCommand(const Context& ctx, const cli::Command& command,
                                               const std::string& queryFlag) {
  std::chrono::system_clock::time_point now = ctx.clock->now();
  logFilterOptions filters;
  filters.query = config::trimUnicodeSpace(command.getText(queryFlag));
  // Both bounds are read against the same moment, and compared as instants: as texts a
  // fraction (".5Z") sorts before a whole second ("Z").
  std::optional<term::Instant> since, until;
  // Each pass ties a flag name to the instant used for comparison and to the text that goes into
  // the request, so both bounds follow the same rules. The first bad flag ends the loop: with both
  // malformed, only --since is reported.
  for (auto [flag, bound, text] :
       {std::tuple{"since", &since, &filters.since}, std::tuple{"until", &until, &filters.until}}) {
    std::string value = command.getText(flag);
    // A blank value counts as a flag not given: the instant stays unset and the filter text empty.
    if (config::trimUnicodeSpace(value).empty()) continue;
    *bound = parseLogTime(value, now);
    if (!*bound) return fail(Error(kTimeFlagHelp).wrap(std::string("invalid --") + flag));
    *text = term::formatRFC3339(**bound);
  }
  // Needs both bounds, as a single one leaves the range open. "--since 1h --until 2h" fails,
  // because one hour ago is later than two hours ago.
  if (since && until && *since > *until) return fail("--since must be before --until");
  return filters;
}

sdk::Pending<sdk::LogsResult> fetchServiceLogs(const sdk::Client& client,
                                               std::string_view serviceID, std::string_view logType,
                                               std::int64_t limit,
                                               const logFilterOptions& filters) {
  return client.StartGetLogs({.ServiceID = serviceID,
                              .LogType = logType,
                              .StartTime = filters.since,
                              .EndTime = filters.until,
                              .Query = filters.query,
                              .Limit = limit});
}

void printLogEntries(const Context& ctx, const std::vector<sdk::LogEntry>& entries,
                     std::string_view prefix) {
  for (const sdk::LogEntry& entry : entries) {
    ctx.out() << prefix << ctx.palette().dim(ctx.outText(entry.Timestamp)) << ' '
              << levelTag(ctx.palette(), entry.Level) << logMessage(ctx, entry.Message) << '\n';
  }
}

void fetchAndPrintLogs(const Context& ctx, const sdk::Client& client, const std::string& serviceID,
                       const std::string& logType, std::int64_t limit,
                       const logFilterOptions& filters, const std::string& title) {
  // Waits for the answer before returning. A caller with several requests can call
  // fetchServiceLogs for each first and pass the answers to printLogsSection afterwards.
  printLogsSection(ctx, fetchServiceLogs(client, serviceID, logType, limit, filters).get(), title);
}

void printLogsSection(const Context& ctx, const Result<sdk::LogsResult>& result,
                      const std::string& title) {
  if (!result) {
    ctx.out() << "\n  " << ctx.palette().error("!") << ' '
              << ctx.palette().dim(title + ": " + ctx.outText(result.error().message())) << '\n';
    return;
  }
  if (result->Entries.empty()) return;
  ctx.out() << '\n' << ctx.palette().bold("  " + title) << '\n';
  printLogEntries(ctx, result->Entries, "  ");
}

std::unique_ptr<cli::Command> newLogsCommand() {
  auto command = std::make_unique<Command>(ContextUse::Validate);
  command->use = "logs <name>";
  command->shortDescription = "View build or runtime logs for a service";
  command->longDescription =
      "View build or runtime logs for a service.\n\n"
      "By default shows runtime logs (stdout/stderr from the running container).\n"
      "Use --build to see build logs (image build output).\n\n"
      "The service is resolved within the current workspace and project context.\n"
      "Use --workspace and --project to override, or set defaults with \"orvex config set\".";
  command->examples =
      "# View runtime logs (last 100 lines)\n"
      "orvex logs myapi\n\n"
      "# View build logs (image build output)\n"
      "orvex logs myapi --build\n\n"
      "# View logs for a service in a specific workspace and project\n"
      "orvex logs myapi --workspace my-team --project backend\n\n"
      "# Search runtime logs from the last hour\n"
      "orvex logs myapi --query timeout --since 1h\n\n"
      "# View last 500 lines\n"
      "orvex logs myapi -n 500";
  // runLogs is handed args[0] without a further check, so this count has to stay at least one.
  command->args = exactArgs(1);
  command->flags().addBool("build", 0, false, "Show build logs instead of runtime logs");
  command->flags().addBool("deploy", 0, false, "Alias for --build").hidden = true;
  // The maximum is applied by clampLogLines and not by the flag: "-n 900" is accepted and asks for
  // 500.
  command->flags().addInt("lines", 'n', 100, "Number of lines to show (max 500)");
  // runLogs passes this flag's name on, whereas "since" and "until" are spelled out inside
  // logFiltersFromCommand; renaming any of the three means changing it there too.
  command->flags().addText("query", 0, "", "Filter logs by text query");
  command->flags().addText("since", 0, "",
                           "Filter logs from this time (RFC3339 or relative duration like 1h)");
  command->flags().addText("until", 0, "",
                           "Filter logs until this time (RFC3339 or relative duration like 30m)");
  // The time and query flags are not copied into LogsOptions, which is why the command itself is
  // passed along as well.
  command->run = handler([](Context& ctx, const cli::Command& c, const Args& args) {
    runLogs(ctx, c,
            {.name = args[0],
             .build = c.getBool("build"),
             .deploy = c.getBool("deploy"),
             .lines = c.getInt("lines")});
  });
  return command;
}

}  // namespace orvex::cmd
