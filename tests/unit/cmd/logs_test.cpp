// The logs command and its time filters: durations and timestamps normalised to UTC, what
// each flag sends, the printed lines, and log messages that try to act on the terminal.
#include "cmd/logs.h"

#include <gtest/gtest.h>

#include "sdk/client.h"
#include "service_fixture.h"
#include "term/timefmt.h"

namespace orvex::testsupport {
namespace {

// The result of the parse is dereferenced unchecked, so pass only well-formed RFC 3339 constants.
// The cast is needed because the parsed time need not use the system clock's own tick.
std::chrono::system_clock::time_point at(std::string_view rfc3339) {
  return std::chrono::time_point_cast<std::chrono::system_clock::duration>(
      *term::parseRFC3339(rfc3339));
}

TEST(ParseLogTimeFlagTest, TimestampsAndDurationsBecomeUTC) {
  // A fixed clock makes the duration rows exact: 1h30m before 12:00 is 10:30, and -1h is
  // subtracted like any other duration and so lands on 13:00.
  const auto now = at("2025-03-11T12:00:00Z");
  struct Case {
    const char* text;
    const char* expected;
  };
  // Digits finer than a nanosecond are cut, not rounded: nine nines after the ninth decimal change
  // nothing, and 0.1ns leaves now as it is. The longest hour count, 2562047h, is 106751 days and
  // 23 hours, which is why 12:00 becomes 13:00 going back and 11:00 going forward.
  const Case cases[] = {
      // Timestamps: any offset to Z, the fraction without trailing zeros or a bare point.
      {"2025-03-11T14:05:09.250+02:00", "2025-03-11T12:05:09.25Z"},
      {"2025-03-11T00:30:00-01:30", "2025-03-11T02:00:00Z"},
      {"  2025-03-11T12:00:00Z\t", "2025-03-11T12:00:00Z"},
      {"2025-03-11T12:00:00.000000000Z", "2025-03-11T12:00:00Z"},
      {"2025-03-11T12:00:00.123456789999Z", "2025-03-11T12:00:00.123456789Z"},
      {"2024-12-31T23:30:00-00:45", "2025-01-01T00:15:00Z"},
      // Every RFC 3339 year, also those a nanosecond count since 1970 cannot hold.
      {"3000-01-01T00:00:00Z", "3000-01-01T00:00:00Z"},
      {"1677-09-21T00:12:43.1Z", "1677-09-21T00:12:43.1Z"},
      {"0000-01-01T00:00:00Z", "0000-01-01T00:00:00Z"},
      {"9999-12-31T23:59:59.999999999Z", "9999-12-31T23:59:59.999999999Z"},
      {"0000-01-01T00:30:00+01:00", "-0001-12-31T23:30:00Z"},
      {"9999-12-31T23:30:00-01:00", "10000-01-01T00:30:00Z"},
      // Durations before now; a negative one lies after it.
      {"1h", "2025-03-11T11:00:00Z"},
      {"90s", "2025-03-11T11:58:30Z"},
      {"1h30m", "2025-03-11T10:30:00Z"},
      {"1.5h", "2025-03-11T10:30:00Z"},
      {".5m", "2025-03-11T11:59:30Z"},
      {"5.m", "2025-03-11T11:55:00Z"},
      {"+30m", "2025-03-11T11:30:00Z"},
      {"-1h", "2025-03-11T13:00:00Z"},
      {"0", "2025-03-11T12:00:00Z"},
      {"-0", "2025-03-11T12:00:00Z"},
      {"1.25s", "2025-03-11T11:59:58.75Z"},
      {"300ms", "2025-03-11T11:59:59.7Z"},
      {"1500us", "2025-03-11T11:59:59.9985Z"},
      {"1500\u00b5s", "2025-03-11T11:59:59.9985Z"},
      {"1ns", "2025-03-11T11:59:59.999999999Z"},
      {"1h0.000000000001ns", "2025-03-11T11:00:00Z"},
      {"0.1ns", "2025-03-11T12:00:00Z"},
      {"2562047h", "1732-11-30T13:00:00Z"},  // close to the longest duration there is
      // Past 2262, where a nanosecond count since 1970 ends, as the RFC 3339 form is.
      {"-2562047h", "2317-06-21T11:00:00Z"},
      {"-9223372036854775808ns", "2317-06-21T11:47:16.854775808Z"},
      {"-2562047h47m16.854775807s", "2317-06-21T11:47:16.854775807Z"},
  };
  for (const Case& c : cases) {
    // The cases share one body, so the trace is what tells a failing row from the others.
    SCOPED_TRACE(c.text);
    Result<std::string> got = cmd::parseLogTimeFlag(c.text, now);
    // This has to be an ASSERT, since the next line dereferences the result. It also ends the
    // whole test, so rows after a refused one do not run.
    ASSERT_TRUE(got) << got.error().message();
    EXPECT_EQ(*got, c.expected);
  }
  // A fraction of a second in the clock borrows from the whole seconds either way.
  const auto later = at("2025-03-11T12:00:00.25Z");
  // 0.25 s minus 1.5 s takes two whole seconds from 12:00:00 and leaves .75, giving 11:59:58.75.
  EXPECT_EQ(cmd::parseLogTimeFlag("1.5s", later).value(), "2025-03-11T11:59:58.75Z");
  // The other way 0.25 s plus 0.8 s carries one second and leaves .05. The zero after the point
  // must survive, as only trailing zeros are dropped.
  EXPECT_EQ(cmd::parseLogTimeFlag("-0.8s", later).value(), "2025-03-11T12:00:01.05Z");
}

TEST(ParseLogTimeFlagTest, RefusesWhatIsNeitherForm) {
  const auto now = at("2025-03-11T12:00:00Z");
  // A number needs a unit: "0" passes in the test above, but "1", "0." and "00" do not. A sign may
  // stand once, at the very front, which rules out "1h-30m" and "+-1h". Timestamps need an offset,
  // a T and a day that exists, so 30 February is refused and not rolled over into March.
  for (const char* text : {
           "",
           "   ",
           "7d",
           "1",
           "1.5",
           "h",
           ".h",
           ".",
           "1 h",
           "1H",
           "1hx",
           "1h-30m",
           "--1h",
           "+-1h",
           "1e3s",
           "0.",
           "00",
           "2025-03-11T12:00:00",
           "2025-03-11 12:00:00Z",
           "2025-02-30T12:00:00Z",
           "2025-03-11T12:00:00+24:00",
           "9223372036854775808ns",  // one past the longest duration
           "2562048h",               // the same in hours
           "99999999999999999999h",
       }) {
    SCOPED_TRACE(text);
    Result<std::string> got = cmd::parseLogTimeFlag(text, now);
    // The streamed value is evaluated only when the assertion fails, which is when the result does
    // hold a text.
    ASSERT_FALSE(got) << *got;
    // One text serves every refusal and names no flag, because the command puts "invalid --since:
    // " or "invalid --until: " in front of it.
    EXPECT_EQ(got.error().message(), "use RFC3339 or a relative duration like 1h");
  }
}

TEST(ParseLogTimeFlagTest, DurationLimits) {
  // The limits are those of a signed 64-bit nanosecond count, and an optional is compared directly
  // with the duration, so a refusal would fail here too.
  EXPECT_EQ(cmd::parseDuration("9223372036854775807ns"),
            std::chrono::nanoseconds{std::numeric_limits<std::int64_t>::max()});
  // The negative side reaches one nanosecond further than the positive one. A parser that builds
  // the amount as a positive signed number and negates it at the end would overflow on this input.
  EXPECT_EQ(cmd::parseDuration("-9223372036854775808ns"),
            std::chrono::nanoseconds{std::numeric_limits<std::int64_t>::min()});
  EXPECT_EQ(cmd::parseDuration("2562047h47m16.854775807s"),
            std::chrono::nanoseconds{std::numeric_limits<std::int64_t>::max()});
  // Each part fits by itself and only the sum goes one nanosecond over, so the range has to be
  // checked while adding and not just for each unit.
  EXPECT_EQ(cmd::parseDuration("2562047h47m16.854775808s"), std::nullopt);
}

// Adds the answer and the look back at the request that the logs tests share. The tests prepare
// the service lookup with expectLookup() and then the logs answer before each run that is meant to
// reach the log store.
class LogsCommandTest : public ServiceCommandTest {
 protected:
  // Wraps the entries in the shape the platform's reply has. The hasMore flag is independent of
  // how many entries are given, so a test can claim more after one entry or after none.
  void answerLogs(sys::Json entries, bool hasMore = false) {
    platform->respond("getServiceLogs",
                      {{"serviceLogs", {{"entries", std::move(entries)}, {"hasMore", hasMore}}}});
  }
  // Returns a copy of the input of the latest logs request. At least one such request must have
  // been sent, as back() has no meaning on an empty list.
  sys::Json lastInput() const {
    return platform->sent("getServiceLogs").back()["variables"]["input"];
  }
};

// The attributes are a string that holds JSON, not a JSON object. The default timestamp lets the
// expected lines be written out as constants.
sys::Json entry(const char* level, const std::string& message,
                const char* timestamp = "2025-03-11T12:00:00Z") {
  return {{"timestamp", timestamp}, {"level", level}, {"message", message}, {"attributes", "{}"}};
}

TEST_F(LogsCommandTest, FlagsDecideWhatIsAskedFor) {
  struct Case {
    const char* label;
    std::vector<std::string> flags;
    sys::Json input;
    const char* hint;  // after a full page with more available
  };
  // The inputs are compared whole, so a flag that asks for nothing must leave its key out: -n 0
  // and -5 send no limit at all, and blank filters send no empty strings. The hint suggests 100
  // more than the limit in force, so the default 100 gives 200 and no limit gives 100. The query
  // loses its outer blanks and keeps the inner one.
  const Case cases[] = {
      {"defaults",
       {},
       {{"serviceId", "svc_1"}, {"logType", "RUNTIME"}, {"limit", 100}},
       "use -n 200"},
      {"--build", {"--build"}, {{"serviceId", "svc_1"}, {"logType", "BUILD"}, {"limit", 100}}, ""},
      {"--deploy",
       {"--deploy"},
       {{"serviceId", "svc_1"}, {"logType", "BUILD"}, {"limit", 100}},
       ""},
      {"both",
       {"--build", "--deploy"},
       {{"serviceId", "svc_1"}, {"logType", "BUILD"}, {"limit", 100}},
       ""},
      {"-n 0 leaves the count to the platform",
       {"-n", "0"},
       {{"serviceId", "svc_1"}, {"logType", "RUNTIME"}},
       "use -n 100"},
      {"negative", {"--lines=-5"}, {{"serviceId", "svc_1"}, {"logType", "RUNTIME"}}, "use -n 100"},
      {"above the maximum",
       {"-n", "1000"},
       {{"serviceId", "svc_1"}, {"logType", "RUNTIME"}, {"limit", 500}},
       "use -n 600"},
      {"filters",
       {"--query", "  time out ", "--since", "2025-03-11T14:00:00+02:00", "--until",
        "2025-03-11T12:30:00.500Z"},
       {{"serviceId", "svc_1"},
        {"logType", "RUNTIME"},
        {"startTime", "2025-03-11T12:00:00Z"},
        {"endTime", "2025-03-11T12:30:00.5Z"},
        {"query", "time out"},
        {"limit", 100}},
       ""},
      {"blank filters are no filters",
       {"--query", " ", "--since", " ", "--until", ""},
       {{"serviceId", "svc_1"}, {"logType", "RUNTIME"}, {"limit", 100}},
       ""},
      {"equal bounds pass",
       {"--since", "2025-03-11T12:00:00Z", "--until", "2025-03-11T13:00:00+01:00"},
       {{"serviceId", "svc_1"},
        {"logType", "RUNTIME"},
        {"startTime", "2025-03-11T12:00:00Z"},
        {"endTime", "2025-03-11T12:00:00Z"},
        {"limit", 100}},
       ""},
      // As texts "12:00:00Z" sorts after "12:00:00.5Z"; as instants it is earlier.
      {"a whole second before a fraction of it",
       {"--since", "2025-03-11T12:00:00Z", "--until", "2025-03-11T12:00:00.5Z"},
       {{"serviceId", "svc_1"},
        {"logType", "RUNTIME"},
        {"startTime", "2025-03-11T12:00:00Z"},
        {"endTime", "2025-03-11T12:00:00.5Z"},
        {"limit", 100}},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    expectLookup();
    // The hint text also decides the answer: an empty one makes the platform report that nothing
    // more is available. The hint follows that flag and not the number of lines, since one entry
    // is returned for a limit of 100.
    answerLogs({entry("info", "hello")}, std::string(c.hint).size() > 0);
    std::vector<std::string> args = {"logs", "api"};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    InProcessResult r = run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    // Equality of the whole object also catches keys that should not be there, such as a startTime
    // sent as null.
    EXPECT_EQ(lastInput(), c.input);
    std::string expected = "2025-03-11T12:00:00Z hello\n";
    // The hint goes to the same output as the log lines, with a blank line between them.
    if (*c.hint) expected += "\n  ... more available — " + std::string(c.hint) + "\n";
    EXPECT_EQ(r.out, expected);
  }
}

TEST_F(LogsCommandTest, RelativeBoundsAreSentAlone) {
  expectLookup();
  answerLogs(sys::Json::array());
  // The clock is read before the run, so the command's own now is at or after this moment.
  auto before = std::chrono::system_clock::now();
  ASSERT_EQ(run({"logs", "api", "--since", "1h"}).status, 0);
  sys::Json input = lastInput();
  // A single bound must not bring in the other one: with --since alone the range stays open at its
  // end.
  EXPECT_FALSE(input.contains("endTime"));
  auto since = term::parseRFC3339(input["startTime"].get<std::string>());
  ASSERT_TRUE(since);
  // The start sent is one hour before the command's now, so it lies at or slightly after one hour
  // before this reading. The minute on either side lets a slow run pass and still tells 1h from
  // any other whole number of hours.
  EXPECT_LE(*since, before - std::chrono::minutes(59));
  EXPECT_GE(*since, before - std::chrono::minutes(61));
  // A relative bound is sent as an absolute UTC timestamp, so the platform never sees the text 1h.
  EXPECT_EQ(input["startTime"].get<std::string>().back(), 'Z');

  expectLookup();
  answerLogs(sys::Json::array());
  ASSERT_EQ(run({"logs", "api", "--until", "30m"}).status, 0);
  EXPECT_FALSE(lastInput().contains("startTime"));
  EXPECT_TRUE(lastInput().contains("endTime"));
}

TEST_F(LogsCommandTest, BadInputEndsTheRunWithItsText) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  // The order of the bounds is judged on instants. 1h ago is later than 2h ago, so --since 1h
  // --until 2h is the wrong way round although 1 is less than 2. The rows for the years 3000 and
  // 1000 fail if the comparison goes through a nanosecond count since 1970, which holds neither.
  const Case cases[] = {
      {{"logs", "api", "--since", "7d"},
       "invalid --since: use RFC3339 or a relative duration like 1h"},
      {{"logs", "api", "--until", "yesterday"},
       "invalid --until: use RFC3339 or a relative duration like 1h"},
      {{"logs", "api", "--since", "1h", "--until", "2h"}, "--since must be before --until"},
      {{"logs", "api", "--since", "2025-03-11T12:00:00.5Z", "--until", "2025-03-11T12:00:00Z"},
       "--since must be before --until"},
      {{"logs", "api", "--since", "3000-01-01T00:00:00.5Z", "--until", "3000-01-01T00:00:00Z"},
       "--since must be before --until"},
      {{"logs", "api", "--since", "1h", "--until", "1000-01-01T00:00:00Z"},
       "--since must be before --until"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    expectLookup();
    // No logs answer is prepared for these runs, as the error has to come from the flags alone.
    InProcessResult r = run(c.args);
    EXPECT_EQ(r.status, 1);
    // A failed run leaves standard output empty, so a pipe behind the command gets nothing to
    // misread as log lines.
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "  ▸ workspace=default\n  ✕ " + c.error + "\n");

    expectLookup();
    // The same arguments with --json must give the same text as one compact object. The workspace
    // line is gone as well, which leaves standard error parseable as a whole.
    std::vector<std::string> json = c.args;
    json.push_back("--json");
    r = run(json);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "{\"error\":" + sys::Json(c.error).dump() + "}\n");
  }
  // Empty project and service lists make the lookup itself fail. The quote in the name is escaped
  // in the message, so the quoted name still has a clear end.
  platform->respond("listProjects", {{"projectList", {{"nodes", sys::Json::array()}}}});
  platform->respond("listServices", {{"serviceList", {{"nodes", sys::Json::array()}}}});
  InProcessResult r = run({"logs", "no\"pe"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "  ▸ workspace=default\n  ✕ Service \"no\\\"pe\" not found\n");

  expectLookup();
  // A platform error gets "input: " in front and a newline of its own behind. The printer adds
  // another newline, hence the blank line at the end of the expected text.
  platform->respondError("getServiceLogs", "log store unavailable");
  r = run({"logs", "api"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "  ▸ workspace=default\n  ✕ input: log store unavailable\n\n");
}

TEST_F(LogsCommandTest, LinesCarryTheirLevelTags) {
  expectLookup();
  // Case does not matter, but the word must match exactly: "Err" is tagged like "error", while
  // "warning" is not taken for "WARN". Other levels, the empty one included, print no tag and no
  // extra space.
  answerLogs({entry("error", "a"), entry("Err", "b"), entry("WARN", "c"), entry("warning", "d"),
              entry("Info", "e"), entry("", "f")});
  InProcessResult r = run({"logs", "api"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "2025-03-11T12:00:00Z [ERR] a\n"
            "2025-03-11T12:00:00Z [ERR] b\n"
            "2025-03-11T12:00:00Z [WRN] c\n"
            "2025-03-11T12:00:00Z d\n"
            "2025-03-11T12:00:00Z e\n"
            "2025-03-11T12:00:00Z f\n");
}

TEST_F(LogsCommandTest, EmptyAnswers) {
  expectLookup();
  answerLogs(sys::Json::array(), true);
  InProcessResult r = run({"logs", "api"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "  No logs\n");  // no hint, even with more available

  expectLookup();
  answerLogs(sys::Json::array(), true);
  r = run({"logs", "api", "--json"});
  ASSERT_EQ(r.status, 0) << r.err;
  // JSON output keeps hasMore as the platform sent it, even with no entries, and does not replace
  // the empty list by the "No logs" text.
  EXPECT_EQ(r.out, "{\n  \"entries\": [],\n  \"hasMore\": true\n}\n");
  EXPECT_EQ(r.err, "");
}

// Applications colour their log lines; a line can also carry sequences that write the
// clipboard (OSC 52), clear the screen or hide what follows. On a terminal the colours show
// and the rest is made visible; pipes and JSON get the bytes as sent.
TEST_F(LogsCommandTest, MessagesCannotActOnTheTerminal) {
  // The mix covers colour sequences that may pass, one that ends in a BEL, cursor and screen
  // controls, a bare carriage return, and a C1 control that takes two bytes in UTF-8.
  const std::string message =
      "\x1b[31mred\x1b[0m \x1b]52;c;ZXZpbA==\x07\x1b[2J\x1b[H\x1b[8mhidden\r\xc2\x9b";
  // The timestamp comes from the platform too, so it needs the same treatment as the message.
  const std::string timestamp = "2025-03-11T12:00:00Z\x1b[2J";
  sys::Json entries = {entry("info", message, timestamp.c_str())};

  expectLookup();
  answerLogs(entries);
  InProcessResult piped = run({"logs", "api"});
  EXPECT_EQ(piped.out, timestamp + " " + message + "\n");

  expectLookup();
  answerLogs(entries);
  InProcessResult json = run({"logs", "api", "--json"});
  // JSON escapes control characters in its own way, so the output is parsed before the comparison.
  // What counts is that a reader gets the original bytes back.
  EXPECT_EQ(sys::parseJSON(json.out)["entries"][0]["message"], message);

  // The switch stays on for every later run in this test, which is why the pipe and JSON runs come
  // first.
  terminal = true;
  expectLookup();
  answerLogs(entries);
  InProcessResult shown = run({"logs", "api"});
  EXPECT_EQ(shown.out,
            "2025-03-11T12:00:00Z\\x1b[2J "
            "\x1b[31mred\x1b[0m \\x1b]52;c;ZXZpbA==\\x07\\x1b[2J\\x1b[H\x1b[8mhidden\\x0d\\u009b"
            "\x1b[0m\n");
}

TEST_F(LogsCommandTest, LongLinesAndManyEntries) {
  std::string big(1 << 20, 'x');
  // The escape is followed by an x, so it begins no colour sequence and must be made visible on a
  // terminal.
  big[1000] = '\x1b';  // an escape deep inside the line
  sys::Json entries = sys::Json::array();
  entries.push_back(entry("info", big));
  // Far more entries than the limit asks for: the command prints what it receives and does not cut
  // the list itself.
  for (int i = 0; i < 10000; ++i) entries.push_back(entry("warn", "line " + std::to_string(i)));

  expectLookup();
  answerLogs(entries, true);
  InProcessResult r = run({"logs", "api", "-n", "500"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The timestamp and its blank take 21 characters, and 1001 characters of the message reach just
  // past the escape at index 1000, which a pipe gets unchanged.
  EXPECT_EQ(r.out.substr(0, 21 + 1001), "2025-03-11T12:00:00Z " + big.substr(0, 1001));
  EXPECT_NE(r.out.find("[WRN] line 0\n"), std::string::npos);
  EXPECT_TRUE(r.out.ends_with("[WRN] line 9999\n\n  ... more available — use -n 600\n"));

  terminal = true;
  expectLookup();
  answerLogs(entries);
  r = run({"logs", "api"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find(std::string(999, 'x') + "\\x1b" + std::string(100, 'x')), std::string::npos);
  // No real escape may be left anywhere. This also shows that the closing reset is added only to
  // lines that carry styling, as it would be found here.
  EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
}

// The detail view's section: a title over the entries, nothing without entries, and a
// failure as one dim line after which the view goes on.
TEST_F(LogsCommandTest, DetailViewSection) {
  // These calls skip the command line and write through the fixture's own context, so the
  // section's text can be read from one stream.
  cmd::Context& ctx = direct;
  std::ostringstream& out = directOut;
  sdk::Client client = ctx.newClient();
  cmd::logFilterOptions filters{.query = "boom", .since = "", .until = ""};

  answerLogs({entry("error", "boom")});
  cmd::fetchAndPrintLogs(ctx, client, "svc_1", "BUILD", 20, filters, "Build Logs");
  // The kind of log and the limit come from the caller here, not from flags, and the blank time
  // filters are left out of the request.
  EXPECT_EQ(
      platform->sent("getServiceLogs").back()["variables"]["input"],
      sys::Json({{"serviceId", "svc_1"}, {"logType", "BUILD"}, {"query", "boom"}, {"limit", 20}}));
  // An empty answer that claims more is available must print neither title nor hint. The text
  // checked below has nothing between the first section and the failure.
  answerLogs(sys::Json::array(), true);
  cmd::fetchAndPrintLogs(ctx, client, "svc_1", "RUNTIME", 20, filters, "Runtime Logs");
  platform->respondError("getServiceLogs", "no\x1b[2J logs");
  cmd::fetchAndPrintLogs(ctx, client, "svc_1", "RUNTIME", 20, filters, "Runtime Logs");
  // The stream has gathered all three calls. Entries are indented by two blanks here, unlike in
  // the command, and the escape in the error stays raw because the output is no terminal.
  EXPECT_EQ(out.str(),
            "\n  Build Logs\n"
            "  2025-03-11T12:00:00Z [ERR] boom\n"
            "\n  ! Runtime Logs: input: no\x1b[2J logs\n\n");

  // Clearing the text lets the next check see the terminal form alone. Error texts come from the
  // platform, so they are made visible just as log messages are.
  out.str("");
  ctx.outIsTerminal = true;
  platform->respondError("getServiceLogs", "no\x1b[2J logs");
  cmd::fetchAndPrintLogs(ctx, client, "svc_1", "RUNTIME", 20, filters, "Runtime Logs");
  EXPECT_EQ(out.str(), "\n  ! Runtime Logs: input: no\\x1b[2J logs\n\n");
}

}  // namespace
}  // namespace orvex::testsupport
