// Timestamps: RFC 3339 parsing and formatting, and the local-time form shown to people.
#pragma once

#include <chrono>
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

// The instant in UTC as "YYYY-MM-DDTHH:MM:SS[.fraction]Z": up to nine fractional digits,
// trailing zeros and a bare point dropped.
std::string formatRFC3339(TimePoint t);

// The instant broken down in the local time zone (the TZ variable, else the system's zone).
std::tm localTime(TimePoint t);
std::tm localTime(std::chrono::sys_seconds t);

// An RFC 3339 timestamp shown in local time as "YYYY-MM-DD HH:MM:SS" (any year 0000-9999, the
// fraction dropped); any other text is returned unchanged.
std::string fmtTime(std::string_view timestamp);

}  // namespace orvex::term
