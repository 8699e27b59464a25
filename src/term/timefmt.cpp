/*
 * Converts between RFC 3339 text, an Instant of whole seconds plus nanoseconds, and the narrower
 * TimePoint. The parser moves one position through the text with digits and expect, then checks
 * the date and time ranges and takes off the zone offset; parseRFC3339 adds the limit that
 * TimePoint needs. Both formatRFC3339 overloads end in the Instant one, and fmtTime chains the
 * parser with localTime.
 */
#include "term/timefmt.h"

#include <limits>

#include <fmt/format.h>

namespace orvex::term {
namespace {

// Reads exactly `count` decimal digits at `pos`, advancing it; nullopt if any is missing.
std::optional<int> digits(std::string_view text, std::size_t& pos, int count) {
  if (pos + static_cast<std::size_t>(count) > text.size()) return std::nullopt;
  int value = 0;
  for (int i = 0; i < count; ++i) {
    char c = text[pos + static_cast<std::size_t>(i)];
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  // Moved only once all digits are read, so a failed call leaves pos where it was.
  pos += static_cast<std::size_t>(count);
  return value;
}

// Consumes one character if it is `a` or, when given, `b`; '\0' means there is no second choice. A
// mismatch leaves pos alone, which lets the zone code try 'Z' first and then look for a sign.
bool expect(std::string_view text, std::size_t& pos, char a, char b = '\0') {
  if (pos >= text.size() || (text[pos] != a && (b == '\0' || text[pos] != b))) return false;
  ++pos;
  return true;
}

}  // namespace

std::optional<Instant> parseRFC3339Instant(std::string_view text) {
  using namespace std::chrono;
  std::size_t pos = 0;
  auto year = digits(text, pos, 4);
  if (!year || !expect(text, pos, '-')) return std::nullopt;
  auto month = digits(text, pos, 2);
  if (!month || !expect(text, pos, '-')) return std::nullopt;
  auto day = digits(text, pos, 2);
  if (!day || !expect(text, pos, 'T', 't')) return std::nullopt;
  auto hour = digits(text, pos, 2);
  if (!hour || !expect(text, pos, ':')) return std::nullopt;
  auto minute = digits(text, pos, 2);
  if (!minute || !expect(text, pos, ':')) return std::nullopt;
  auto second = digits(text, pos, 2);
  if (!second) return std::nullopt;

  std::int64_t fraction = 0;  // nanoseconds
  if (pos < text.size() && text[pos] == '.') {
    ++pos;
    std::size_t start = pos;
    // The weight of the first digit in nanoseconds: ".25" adds 2 * 100000000 and 5 * 10000000,
    // giving 250000000. After the ninth digit scale is 0, so further digits are consumed but add
    // nothing.
    std::int64_t scale = 100000000;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
      fraction += (text[pos] - '0') * scale;
      scale /= 10;
      ++pos;
    }
    if (pos == start) return std::nullopt;
  }

  int offsetMinutes = 0;
  // The branch is empty because expect has already consumed the letter and the offset stays 0.
  if (expect(text, pos, 'Z', 'z')) {
  } else if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    int sign = text[pos++] == '-' ? -1 : 1;
    auto offsetHour = digits(text, pos, 2);
    if (!offsetHour || !expect(text, pos, ':')) return std::nullopt;
    auto offsetMinute = digits(text, pos, 2);
    if (!offsetMinute || *offsetHour > 23 || *offsetMinute > 59) return std::nullopt;
    offsetMinutes = sign * (*offsetHour * 60 + *offsetMinute);
  } else {
    return std::nullopt;
  }
  if (pos != text.size()) return std::nullopt;

  year_month_day date{std::chrono::year{*year}, std::chrono::month{static_cast<unsigned>(*month)},
                      std::chrono::day{static_cast<unsigned>(*day)}};
  // No lower bounds are needed, since digits cannot return a negative number. A second of 60 is
  // accepted in any minute and carried by the sum below: 23:59:60 becomes 00:00:00 of the next
  // day.
  if (!date.ok() || *hour > 23 || *minute > 59 || *second > 60) return std::nullopt;
  sys_seconds local = sys_days{date} + hours{*hour} + minutes{*minute} + seconds{*second};
  // The offset is how far local time runs ahead of UTC, so it is subtracted: 12:00:00+02:00 gives
  // 10:00:00 UTC.
  return Instant{local - minutes{offsetMinutes}, fraction};
}

Instant toInstant(TimePoint t) {
  // Floor rather than truncation keeps nanos from going negative before 1970: one nanosecond
  // before the epoch becomes second -1 with nanos 999999999.
  auto seconds = std::chrono::floor<std::chrono::seconds>(t);
  return Instant{seconds, (t - seconds).count()};
}

std::optional<TimePoint> parseRFC3339(std::string_view text) {
  std::optional<Instant> instant = parseRFC3339Instant(text);
  // Whole seconds that still fit a signed 64-bit count of nanoseconds.
  constexpr std::int64_t kLimit = std::numeric_limits<std::int64_t>::max() / 1'000'000'000 - 1;
  if (!instant) return std::nullopt;
  std::int64_t seconds = instant->seconds.time_since_epoch().count();
  // kLimit is 9223372036 - 1 = 9223372035; the second held back leaves room for adding up to
  // 999999999 nanoseconds without overflow.
  if (seconds < -kLimit || seconds > kLimit) return std::nullopt;
  return TimePoint{instant->seconds} + std::chrono::nanoseconds{instant->nanos};
}

std::string formatRFC3339(TimePoint t) {
  return formatRFC3339(toInstant(t));
}

std::string formatRFC3339(const Instant& t) {
  using namespace std::chrono;
  // Rounding down also before 1970 keeps the time of day below between 0 and 86399 seconds.
  sys_days day = floor<days>(t.seconds);
  year_month_day date{day};
  hh_mm_ss<seconds> time{t.seconds - day};
  // A zone offset can carry year 0000 into year -1 (or 9999 into 10000) in UTC.
  int year = static_cast<int>(date.year());
  // The sign is written apart because {:04} would count it in the width and turn year -1 into -001
  // instead of -0001.
  std::string out = fmt::format("{}{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", year < 0 ? "-" : "",
                                year < 0 ? -year : year, static_cast<unsigned>(date.month()),
                                static_cast<unsigned>(date.day()), time.hours().count(),
                                time.minutes().count(), time.seconds().count());
  if (auto nanos = t.nanos; nanos != 0) {
    // Padding to nine digits keeps the leading zeros: 5000 becomes 000005000 and, once trimmed,
    // .000005. As nanos is not 0, a digit to stop at is always found.
    std::string fraction = fmt::format("{:09}", nanos);
    fraction.erase(fraction.find_last_not_of('0') + 1);
    out += "." + fraction;
  }
  return out + "Z";
}

std::tm localTime(TimePoint t) {
  return localTime(std::chrono::floor<std::chrono::seconds>(t));
}

std::tm localTime(std::chrono::sys_seconds t) {
  auto seconds = static_cast<std::time_t>(t.time_since_epoch().count());
  std::tm local{};
  localtime_r(&seconds, &local);
  return local;
}

std::string fmtTime(std::string_view timestamp) {
  std::optional<Instant> t = parseRFC3339Instant(timestamp);
  if (!t) return std::string(timestamp);
  // Uses the whole seconds directly, without a TimePoint, so years outside its range can be shown
  // too.
  std::tm local = localTime(t->seconds);
  return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", local.tm_year + 1900, local.tm_mon + 1,
                     local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
}

}  // namespace orvex::term
