#include "sys/json.h"

namespace orvex::sys {
namespace {

// "<", ">" and "&" are not structural JSON characters, so in encoded text they can only occur
// inside strings, where their \u escapes mean the same thing.
std::string escapeHTML(const std::string& encoded) {
  std::string out;
  out.reserve(encoded.size());
  for (char c : encoded) {
    switch (c) {
      case '<': out += "\\u003c"; break;
      case '>': out += "\\u003e"; break;
      case '&': out += "\\u0026"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace

std::string encodeJSON(const Json& value, int indent) {
  return escapeHTML(value.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace));
}

std::string encodeJSON(const nlohmann::json& value, int indent) {
  return escapeHTML(value.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace));
}

Json parseJSON(const std::string& text) { return Json::parse(text, nullptr, false); }

}  // namespace orvex::sys
