// Keeping the values a command sent out of the failure it shows. A platform or a proxy on the
// way may echo the request in its failure; secrets, passwords and the like must not reach the
// screen, a log of standard error or a JSON failure that way.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "sdk/records/services.h"
#include "sys/error.h"

namespace orvex::cmd {

// `message` with each of `values` (of 4 bytes or more) replaced by "***" where it stands as a
// whole value: a JSON string or number equal to it (keys and the rest of the structure stay
// as they are), or, in plain text and inside JSON strings, an occurrence not touching a letter,
// digit, "_" or "-" on a side where the value itself starts or ends with one. The value is
// also found escaped as a JSON string up to three times over, each character as it is or in
// any of its escapes: "\uXXXX" in either case (a surrogate pair past U+FFFF), "\/" and the
// other short forms, and U+FFFD for a byte that is no UTF-8. So output escaped to ASCII, an
// escaped slash and a value escaped character by character are found too. The
// "returned error N: " start of a status failure and the "input: " start of each platform
// error line are left alone.
std::string withoutValues(std::string_view message, const std::vector<std::string>& values);

std::vector<std::string> valuesOf(const std::vector<sdk::EnvVar>& vars);

// Ends the run with `error`'s text without `values`; whether the platform rejected this
// client's schema is still judged on the text as it came.
[[noreturn]] void fatalWithout(const Error& error, const std::vector<std::string>& values);

}  // namespace orvex::cmd
