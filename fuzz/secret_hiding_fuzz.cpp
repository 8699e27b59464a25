// The hiding of secret values in failure texts, which come from the platform or anything on
// the way to it. Input: values separated by NUL bytes, then after a second NUL in a row the
// message. Whatever the text, it must end; JSON must stay JSON; in plain text no value of 4
// bytes or more may remain where it stands on its own; and a value spelled the ways JSON
// writers escape it, up to three times over (the message's bytes pick the escapes), is hidden.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "cmd/sent_values.h"
#include "sys/json.h"
#include "sys/json_reader.h"

namespace {

// `text` escaped once as a JSON writer may: each character as it is or, as `choose` picks, in
// one of its escapes; a byte that is no UTF-8 as it is or as the replacement character.
template <typename Choose>
std::string spellOnce(std::string_view text, Choose& choose) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    auto lead = static_cast<unsigned char>(text[i]);
    size_t length = lead < 0x80 ? 1 : orvex::sys::validUTF8Sequence(text, i);
    unsigned pick = choose() % 4;
    if (length == 0) {
      out += pick == 0 ? text.substr(i, 1) : pick == 1 ? "\\ufffd" : "\xEF\xBF\xBD";
      ++i;
      continue;
    }
    std::string_view character = text.substr(i, length);
    i += length;
    char32_t code = length == 1 ? lead : lead & (0xFF >> (length + 1));
    for (size_t k = 1; k < length; ++k) code = code << 6 | (character[k] & 0x3F);
    const char* shortForm = nullptr;
    switch (code) {
      case '"':
        shortForm = "\\\"";
        break;
      case '\\':
        shortForm = "\\\\";
        break;
      case '/':
        shortForm = "\\/";
        break;
      case '\b':
        shortForm = "\\b";
        break;
      case '\f':
        shortForm = "\\f";
        break;
      case '\n':
        shortForm = "\\n";
        break;
      case '\r':
        shortForm = "\\r";
        break;
      case '\t':
        shortForm = "\\t";
        break;
      default:
        break;
    }
    if (pick == 0 || (pick == 3 && shortForm == nullptr)) {
      out += character;
    } else if (pick == 3) {
      out += shortForm;
    } else {
      // Lower-case hex digits, or upper-case ones.
      auto hex = [&](unsigned unit) {
        return pick == 1 ? fmt::format("\\u{:04x}", unit) : fmt::format("\\u{:04X}", unit);
      };
      if (code < 0x10000) {
        out += hex(static_cast<unsigned>(code));
      } else {
        unsigned offset = static_cast<unsigned>(code) - 0x10000;
        out += hex(0xD800 + (offset >> 10)) + hex(0xDC00 + (offset & 0x3FF));
      }
    }
  }
  return out;
}

}  // namespace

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
  // A spelling of one value between bytes that touch no word is hidden whole.
  if (vars.size() == 1 && vars[0].size() >= 4 && vars[0].size() <= 64) {
    size_t next = 0;
    auto choose = [&] {
      return message.empty() ? 0u : static_cast<unsigned char>(message[next++ % message.size()]);
    };
    std::string spelled = vars[0];
    for (unsigned levels = choose() % 4; levels > 0; --levels) spelled = spellOnce(spelled, choose);
    const std::string nul(1, '\0');
    if (orvex::cmd::withoutValues(nul + spelled + nul, vars) != nul + "***" + nul) std::abort();
  }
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
