/*
 * Checks the length first, then scans for the first byte outside printable ASCII and words the
 * reason.
 */
#include "sys/credential.h"

#include <fmt/format.h>

namespace orvex::sys {

std::string credentialProblem(std::string_view credential) {
  if (credential.empty()) return "it is empty";
  if (credential.size() > kMaxCredentialBytes) {
    return fmt::format("it is {} bytes long, more than {}", credential.size(), kMaxCredentialBytes);
  }
  for (std::size_t i = 0; i < credential.size(); ++i) {
    // Unsigned, as a signed char of 0xC3 would be negative and pass for a control character.
    auto byte = static_cast<unsigned char>(credential[i]);
    if (byte >= 0x20 && byte < 0x7F) continue;
    return fmt::format(
        "it holds {} (0x{:02x}) at byte {}",
        byte < 0x20 || byte == 0x7F ? "a control character" : "a character outside ASCII", byte,
        i + 1);
  }
  return "";
}

}  // namespace orvex::sys
