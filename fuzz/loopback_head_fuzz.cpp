// The request head a local process (or a web page, through the browser) sends to the login's
// loopback server.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "auth/loopback_server.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view head(reinterpret_cast<const char*>(data), size);
  orvex::auth::RequestHead parsed = orvex::auth::parseRequestHead(head, "/callback");
  // Only the route itself may reach the handler.
  if (parsed.status == 200 && parsed.request.path != "/callback") std::abort();
  return 0;
}
