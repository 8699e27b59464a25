// The env-file reader (files and standard input given to deploy, redeploy and secret import).
// Every pair it yields must be trimmed and free of line ends, and it must never read more
// pairs than the input has lines.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "cmd/env_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::istringstream in(text);
  auto vars = orvex::cmd::parseEnvReader(in);
  if (!vars) return 0;
  size_t lines = 1;
  for (char c : text) lines += c == '\n';
  if (vars->size() > lines) std::abort();
  for (const auto& var : *vars) {
    if (var.Key.view().find('\n') != std::string_view::npos ||
        var.Value.view().find('\n') != std::string_view::npos) {
      std::abort();
    }
  }
  return 0;
}
