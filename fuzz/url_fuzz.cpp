// URL and query parsing of the browser login: the callback address, its query, and the OAuth
// server's addresses. Escaping and decoding must be inverses.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "auth/url.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  using namespace orvex::auth;
  (void)parseAbsoluteURL(text);
  (void)percentDecode(text, false);
  QueryParams params = parseQuery(text);
  (void)firstValue(params, "code");
  (void)encodeQuery(params);
  if (percentDecode(queryEscape(text), true) != text) std::abort();
  return 0;
}
