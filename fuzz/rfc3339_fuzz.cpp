// RFC 3339 timestamps from the platform (logs, chat, deployments). An accepted timestamp must
// format back to text that parses to the same instant.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "term/timefmt.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::optional<orvex::term::TimePoint> instant = orvex::term::parseRFC3339(text);
  (void)orvex::term::fmtTime(text);
  if (!instant) return 0;
  if (orvex::term::parseRFC3339(orvex::term::formatRFC3339(*instant)) != instant) std::abort();
  return 0;
}
