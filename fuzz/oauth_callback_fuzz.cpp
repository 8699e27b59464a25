// What a user pastes at the login prompt: a callback address or a bare code. The first line
// of the input is the expected state, the rest the pasted text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "auth/oauth.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  size_t newline = input.find('\n');
  std::string state(newline == std::string_view::npos ? std::string_view{}
                                                      : input.substr(0, newline));
  if (newline != std::string_view::npos) input.remove_prefix(newline + 1);
  auto code = orvex::auth::parseOAuthCallbackInput(input, state);
  if (!code) (void)code.error().message();
  return 0;
}
