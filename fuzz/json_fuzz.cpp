// sys::parseJSON on arbitrary bytes: it must reject, never crash. What it accepts must survive
// the program's encoder and read back as the same value, since --json output and the answer
// bodies it came from go through both.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "sys/json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  orvex::sys::Json json = orvex::sys::parseJSON(text);
  if (json.is_discarded()) return 0;
  for (int indent : {-1, 2}) {
    orvex::sys::Json again = orvex::sys::parseJSON(orvex::sys::encodeJSON(json, indent));
    if (again != json) std::abort();
  }
  return 0;
}
