// Timestamps: RFC 3339 parsing and formatting, and the local-time form shown to people.
#pragma once

#include <chrono>
#include <compare>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace orvex::term {

using TimePoint = std::chrono::sys_time<std::chrono::nanoseconds>;

// The instant of an RFC 3339 date-time: "YYYY-MM-DDTHH:MM:SS[.fraction](Z|+HH:MM|-HH:MM)".
// "T" and "Z" may be lower-case; the fraction has at least one digit (digits past the ninth
// are dropped); the zone is required. Fields must be in range (the day for its month and
// year; a leap second :60 counts as the next second). Anything else gives nullopt, and so does
// an instant TimePoint cannot hold (before 1678 or after 2261).
std::optional<TimePoint> parseRFC3339(std::string_view text);

// An instant as whole seconds since the epoch plus nanoseconds (0 to 999999999), which covers
// every RFC 3339 date-time, years 0000 to 9999 with any offset; TimePoint spans only about
// 1678 to 2261.
struct Instant {
  std::chrono::sys_seconds seconds;
  std::int64_t nanos = 0;
  friend auto operator<=>(const Instant&, const Instant&) = default;
};

// parseRFC3339 without its range limit.
std::optional<Instant> parseRFC3339Instant(std::string_view text);
Instant toInstant(TimePoint t);

// The instant in UTC as "YYYY-MM-DDTHH:MM:SS[.fraction]Z": up to nine fractional digits,
// trailing zeros and a bare point dropped. A year before 0000 is written with a minus sign.
std::string formatRFC3339(TimePoint t);
std::string formatRFC3339(const Instant& t);

// The instant broken down in the local time zone (the TZ variable, else the system's zone).
std::tm localTime(TimePoint t);
std::tm localTime(std::chrono::sys_seconds t);

// An RFC 3339 timestamp shown in local time as "YYYY-MM-DD HH:MM:SS" (any year 0000-9999, the
// fraction dropped); any other text is returned unchanged.
std::string fmtTime(std::string_view timestamp);

}  // namespace orvex::term
