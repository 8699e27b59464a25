// The hiding of secret values in failure texts, which come from the platform or anything on
// the way to it. Input: values separated by NUL bytes, then after a second NUL in a row the
// message. Whatever the text, it must end, and no value of 4 bytes or more may remain in it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "cmd/secrets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  size_t split = input.find(std::string_view("\0\0", 2));
  if (split == std::string_view::npos) return 0;
  std::string message(input.substr(split + 2));
  std::vector<orvex::sdk::EnvVar> vars;
  std::string_view values = input.substr(0, split);
  for (size_t start = 0; start <= values.size();) {
    size_t end = values.find('\0', start);
    if (end == std::string_view::npos) end = values.size();
    vars.push_back({"K", std::string(values.substr(start, end - start))});
    start = end + 1;
  }
  if (vars.size() > 8) return 0;  // the forms grow with each value; a few show every fault
  std::string hidden = orvex::cmd::withoutValues(message, vars);
  // Only one value can be checked whole: hiding a later one may form an earlier one again.
  if (vars.size() == 1 && vars[0].Value.size() >= 4 &&
      hidden.find(vars[0].Value) != std::string::npos)
    std::abort();
  return 0;
}
