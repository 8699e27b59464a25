// A second spelling of JSON text, for tests and fuzz targets that hold the program's writer to
// it: the JSON library's public dump(), with the same layout, and only the program's two
// documented differences put in afterwards: "<", ">" and "&" inside strings become \u003c,
// \u003e and \u0026, and floats are spelled by sys::appendJSONFloat (shortest digits, "512"
// for 512.0, "-0", "1e+21", "1.5e-7") where the library writes "512.0", "-0.0", "1e+21" and
// "1.5e-07". Strings and keys are first repaired by the program's one rule (appendValidUTF8),
// which dump() would refuse or repair its own way.
#pragma once

#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>

#include "sys/json.h"
#include "sys/json_writer.h"

namespace orvex::testsupport {

template <typename Value>
Value withValidStrings(const Value& value) {
  auto valid = [](const std::string& text) {
    std::string out;
    sys::appendValidUTF8(out, text);
    return out;
  };
  if (value.is_string()) return valid(value.template get<std::string>());
  if (value.is_array()) {
    Value out = Value::array();
    for (const Value& element : value) out.push_back(withValidStrings(element));
    return out;
  }
  if (value.is_object()) {
    Value out = Value::object();
    for (const auto& [key, member] : value.items()) out[valid(key)] = withValidStrings(member);
    return out;
  }
  return value;
}

template <typename Value>
std::string referenceJSON(const Value& value, int indent = -1) {
  const std::string text = withValidStrings(value).dump(indent);
  std::string out;
  out.reserve(text.size());
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        out.append(text, i++, 2);  // an escape the library made, kept whole
      } else if (c == '<') {
        out += "\\u003c";
      } else if (c == '>') {
        out += "\\u003e";
      } else if (c == '&') {
        out += "\\u0026";
      } else {
        inString = c != '"';
        out += c;
      }
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      const std::size_t end = std::min(text.find_first_not_of("0123456789+-.eE", i), text.size());
      const std::string_view token(text.data() + i, end - i);
      double number = 0;
      if (token.find_first_of(".eE") != std::string_view::npos &&
          std::from_chars(token.data(), token.data() + token.size(), number).ptr ==
              token.data() + token.size()) {
        sys::appendJSONFloat(out, number);
      } else {
        out += token;
      }
      i = end - 1;
    } else {
      inString = c == '"';
      out += c;
    }
  }
  return out;
}

}  // namespace orvex::testsupport
