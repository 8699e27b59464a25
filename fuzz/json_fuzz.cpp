// sys::parseJSON on arbitrary bytes: it must reject, never crash. What it accepts must survive
// the program's writer and read back as the same value, since --json output and the answer
// bodies it came from go through both; and the writer's text must be the JSON library's own
// dump() of it but for the writer's documented differences (support/json_reference.h), so
// the two spellings are held to each other.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "support/json_reference.h"
#include "sys/json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  orvex::sys::Json json = orvex::sys::parseJSON(text);
  if (json.is_discarded()) return 0;
  for (int indent : {-1, 2}) {
    const std::string written = orvex::sys::encodeJSON(json, indent);
    if (written != orvex::testsupport::referenceJSON(json, indent)) std::abort();
    orvex::sys::Json again = orvex::sys::parseJSON(written);
    if (again != json) std::abort();
  }
  return 0;
}
