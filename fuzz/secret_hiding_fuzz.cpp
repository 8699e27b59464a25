// The hiding of secret values in failure texts, which come from the platform or anything on
// the way to it. Input: values separated by NUL bytes, then after a second NUL in a row the
// message. Whatever the text, it must end; JSON must stay JSON; and in plain text no value of
// 4 bytes or more may remain where it stands on its own.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "cmd/sent_values.h"
#include "sys/json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  size_t split = input.find(std::string_view("\0\0", 2));
  if (split == std::string_view::npos) return 0;
  std::string message(input.substr(split + 2));
  std::vector<std::string> vars;
  std::string_view values = input.substr(0, split);
  for (size_t start = 0; start <= values.size();) {
    size_t end = values.find('\0', start);
    if (end == std::string_view::npos) end = values.size();
    vars.emplace_back(values.substr(start, end - start));
    start = end + 1;
  }
  if (vars.size() > 8) return 0;  // the forms grow with each value; a few show every fault
  std::string hidden = orvex::cmd::withoutValues(message, vars);
  // An object or array stays one, its structure whole.
  size_t first = message.find_first_not_of(" \t\r\n");
  if (first != std::string::npos && (message[first] == '{' || message[first] == '[') &&
      orvex::sys::decodeJSON(message) && !orvex::sys::decodeJSON(hidden))
    std::abort();
  // Only one value can be checked whole: hiding a later one may form an earlier one again.
  // Plain text is text without JSON strings and without the starts the platform writes.
  const std::string& value = vars[0];
  if (vars.size() != 1 || value.size() < 4 ||
      message.find_first_of("\"\\{[") != std::string::npos ||
      message.find("input") != std::string::npos || message.find("returned error") == 0)
    return 0;
  auto word = [](char c) {
    auto b = static_cast<unsigned char>(c);
    return std::isalnum(b) != 0 || b == '_' || b == '-' || b >= 0x80;
  };
  for (size_t at = hidden.find(value); at != std::string::npos; at = hidden.find(value, at + 1)) {
    size_t end = at + value.size();
    bool joinedBefore = at > 0 && word(value.front()) && word(hidden[at - 1]);
    bool joinedAfter = end < hidden.size() && word(value.back()) && word(hidden[end]);
    if (!joinedBefore && !joinedAfter) std::abort();
  }
  return 0;
}
