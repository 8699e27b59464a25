// The decode of a configuration file's text (the global file and `.orvex`, which anyone with
// write access to a parent folder can place). A decoded Config must encode to a file that
// decodes to the same Config, because saving rewrites what was read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "config/config.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  auto config = orvex::config::decodeConfig(text);
  if (!config) return 0;
  auto again = orvex::config::decodeConfig(orvex::config::encodeConfig(*config));
  if (!again || *again != *config) std::abort();
  return 0;
}
