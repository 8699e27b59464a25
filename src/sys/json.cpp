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
      case '<':
        out += "\\u003c";
        break;
      case '>':
        out += "\\u003e";
        break;
      case '&':
        out += "\\u0026";
        break;
      default:
        out += c;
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

namespace {

// The JSON library's messages start with a bracketed error identifier; users get the rest.
std::string withoutIdentifier(std::string text) {
  if (!text.empty() && text[0] == '[') {
    auto end = text.find("] ");
    if (end != std::string::npos) text.erase(0, end + 2);
  }
  return text;
}

struct TooDeep {};

}  // namespace

Result<Json> decodeJSON(std::string_view text) {
  // The parser takes a NUL byte for the end of its input, so a value followed by one and more
  // bytes would pass; raw NUL is never valid JSON anywhere.
  if (auto nul = text.find('\0'); nul != std::string_view::npos) {
    return fail("invalid JSON: NUL byte at offset " + std::to_string(nul));
  }
  auto bounded = [](int depth, nlohmann::json::parse_event_t event, Json&) {
    if ((event == nlohmann::json::parse_event_t::object_start ||
         event == nlohmann::json::parse_event_t::array_start) &&
        depth >= kMaxJSONDepth) {
      throw TooDeep{};
    }
    return true;
  };
  try {
    return Json::parse(text, bounded);
  } catch (const TooDeep&) {
    return fail("JSON nested deeper than " + std::to_string(kMaxJSONDepth) + " levels");
  } catch (const nlohmann::json::parse_error& e) {
    return fail(Error::withDetail(withoutIdentifier(e.what()), JSONSyntaxError{e.byte}));
  } catch (const nlohmann::json::exception& e) {
    return fail(withoutIdentifier(e.what()));
  }
}

Json parseJSON(std::string_view text) {
  Result<Json> json = decodeJSON(text);
  return json ? std::move(*json) : Json(Json::value_t::discarded);
}

}  // namespace orvex::sys
