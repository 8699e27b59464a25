// The --since/--until values of logs and the detail view: RFC 3339 times with any offset and
// signed durations. An accepted value must come out as a UTC time that reads back to itself.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "cmd/logs.h"
#include "term/timefmt.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto now = std::chrono::system_clock::time_point{std::chrono::seconds{1741694400}};
  (void)orvex::cmd::parseDuration(text);
  orvex::Result<std::string> normalised = orvex::cmd::parseLogTimeFlag(text, now);
  if (!normalised) return 0;
  if (normalised->empty() || normalised->back() != 'Z') std::abort();
  // Within the clock's range (1678 to 2261) the platform's own timestamp reader takes it too;
  // the flag accepts years 0000 to 9999, which only the round trip below can check.
  const std::string_view year = std::string_view(*normalised).substr(0, 4);
  if (year > "1678" && year < "2261" && !orvex::term::parseRFC3339(*normalised)) std::abort();
  orvex::Result<std::string> again = orvex::cmd::parseLogTimeFlag(*normalised, now);
  if (!again || *again != *normalised) std::abort();
  return 0;
}
