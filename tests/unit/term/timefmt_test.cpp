/*
 * Pins down how RFC 3339 text becomes a nanosecond instant, how such an instant is printed back,
 * and how a timestamp is shown to a reader. The formatting tests feed parsed text straight into
 * formatRFC3339, so they rely on the parser tests holding first. The display tests depend on the
 * process time zone, so each zone is set in a block of its own.
 */
#include "term/timefmt.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "support/scoped_tz.h"

namespace orvex::term {
namespace {

using std::chrono::nanoseconds;

using testsupport::ScopedTZ;

// Folds a failed parse into -1 so that the table can compare plain integers. One nanosecond before
// the epoch also yields -1, so no accepted case may use that instant.
std::int64_t unixNanos(std::string_view text) {
  auto t = parseRFC3339(text);
  return t ? t->time_since_epoch().count() : -1;
}

TEST(ParseRFC3339, AcceptsTheGrammar) {
  struct Case {
    const char* text;
    std::int64_t nanos;
  };
  // Offsets are subtracted to reach UTC: 14:30 at +02:30 and 09:00 at -03:00 both give 12:00Z.
  // Fraction digits past the ninth are dropped, and second 60 lands on the following midnight.
  const Case cases[] = {
      {"1970-01-01T00:00:00Z", 0},
      {"2024-05-01T12:00:00Z", 1714564800'000000000},
      {"2024-05-01t12:00:00z", 1714564800'000000000},
      {"2024-05-01T14:30:00+02:30", 1714564800'000000000},
      {"2024-05-01T09:00:00-03:00", 1714564800'000000000},
      {"2024-05-01T12:00:00.5Z", 1714564800'500000000},
      {"2024-05-01T12:00:00.123456789Z", 1714564800'123456789},
      {"2024-05-01T12:00:00.1234567891234Z", 1714564800'123456789},
      {"2024-02-29T00:00:00Z", 1709164800'000000000},
      {"2016-12-31T23:59:60Z", 1483228800'000000000},  // leap second
  };
  for (const auto& c : cases) EXPECT_EQ(unixNanos(c.text), c.nanos) << c.text;
  // Before the epoch the fraction still counts forward: -1 s plus 0.5 s is -500000000 ns.
  EXPECT_EQ(parseRFC3339("1969-12-31T23:59:59.5Z")->time_since_epoch(), nanoseconds{-500000000});
  // Valid, but outside what a nanosecond count holds.
  EXPECT_FALSE(parseRFC3339("0001-01-01T00:00:00Z").has_value());
  EXPECT_FALSE(parseRFC3339("9999-12-31T23:59:59Z").has_value());
}

TEST(ParseRFC3339, RejectsEverythingElse) {
  for (const char* text : {"",
                           "yesterday",
                           "2024-05-01",
                           "2024-05-01T12:00:00",
                           "2024-05-01 12:00:00Z",
                           "2024-05-01T12:00Z",
                           "2024-5-01T12:00:00Z",
                           "2024-05-01T12:00:00.Z",
                           "2024-05-01T12:00:00+0200",
                           "2024-05-01T12:00:00+02",
                           "2024-05-01T12:00:00Z ",
                           " 2024-05-01T12:00:00Z",
                           "2023-02-29T00:00:00Z",
                           "2024-13-01T00:00:00Z",
                           "2024-00-01T00:00:00Z",
                           "2024-04-31T00:00:00Z",
                           "2024-05-01T24:00:00Z",
                           "2024-05-01T12:60:00Z",
                           "2024-05-01T12:00:61Z",
                           "2024-05-01T12:00:00+24:00",
                           "2024-05-01T12:00:00+01:60",
                           "+2024-05-01T12:00:00Z",
                           "2024-05-01T12:00:00.5.5Z",
                           "2024-05-01T1a:00:00Z"}) {
    EXPECT_FALSE(parseRFC3339(text).has_value()) << text;
  }
}

TEST(FormatRFC3339, UTCWithShortestFraction) {
  EXPECT_EQ(formatRFC3339(*parseRFC3339("2024-05-01T16:05:09.250+02:00")),
            "2024-05-01T14:05:09.25Z");
  EXPECT_EQ(formatRFC3339(*parseRFC3339("2024-05-01T14:05:09.000Z")), "2024-05-01T14:05:09Z");
  // Close to the top of a signed 64-bit nanosecond count, which ends in April 2262, with all nine
  // fraction digits needed.
  EXPECT_EQ(formatRFC3339(*parseRFC3339("2261-12-31T23:59:59.000000001Z")),
            "2261-12-31T23:59:59.000000001Z");
  // The count is negative here, so the seconds must round down to -1 and leave .5; rounding toward
  // zero would print the wrong second.
  EXPECT_EQ(formatRFC3339(*parseRFC3339("1969-12-31T23:59:59.5Z")), "1969-12-31T23:59:59.5Z");
}

TEST(FmtTime, LocalTimeOrTextUnchanged) {
  {
    ScopedTZ plusTwo("XXX-2");  // POSIX: two hours ahead of UTC
    EXPECT_EQ(fmtTime("2024-05-01T12:00:00Z"), "2024-05-01 14:00:00");
    // 23:30 at -01:00 is 00:30Z the next day, hence 02:30 at two hours ahead; .999 is cut, not
    // rounded up.
    EXPECT_EQ(fmtTime("2024-12-31T23:30:00.999-01:00"), "2025-01-01 02:30:00");
  }
  {
    ScopedTZ utc("UTC0");
    EXPECT_EQ(fmtTime("2024-05-01T09:08:07.654321Z"), "2024-05-01 09:08:07");
    // The zero time of some platforms' languages, beyond TimePoint's range, still shows.
    EXPECT_EQ(fmtTime("0001-01-01T00:00:00Z"), "0001-01-01 00:00:00");
    // parseRFC3339 returns nothing for this instant, so fmtTime cannot treat that result alone as
    // unreadable text.
    EXPECT_EQ(fmtTime("9999-12-31T23:59:59+00:00"), "9999-12-31 23:59:59");
  }
  EXPECT_EQ(fmtTime("yesterday"), "yesterday");
  EXPECT_EQ(fmtTime(""), "");
  EXPECT_EQ(fmtTime("2024-05-01 12:00:00"), "2024-05-01 12:00:00");
}

}  // namespace
}  // namespace orvex::term
