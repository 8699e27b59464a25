#include "sys/json.h"

#include <utility>
#include <vector>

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

// Builds the tree from the parser's events (the library's SAX interface) and refuses to open a
// container deeper than kMaxJSONDepth. Doing this here rather than in a parse callback keeps
// the parser on its direct path, several times faster; and each finished object gives back
// the room its member list grew into, which for answers of many small records is a good part
// of the tree.
class TreeBuilder {
 public:
  explicit TreeBuilder(Json& root) : root_(root) {}

  bool null() { return place(nullptr); }
  bool boolean(bool value) { return place(value); }
  bool number_integer(Json::number_integer_t value) { return place(value); }
  bool number_unsigned(Json::number_unsigned_t value) { return place(value); }
  bool number_float(Json::number_float_t value, const Json::string_t&) { return place(value); }
  bool string(Json::string_t& value) { return place(std::move(value)); }
  bool binary(Json::binary_t& value) { return place(std::move(value)); }

  bool start_object(std::size_t) { return open(Json::value_t::object); }
  bool key(Json::string_t& name) {
    member_ = &(*open_.back())[name];  // a repeated key keeps its last value
    return true;
  }
  bool end_object() {
    open_.back()->get_ptr<Json::object_t*>()->shrink_to_fit();
    open_.pop_back();
    return true;
  }
  bool start_array(std::size_t) { return open(Json::value_t::array); }
  bool end_array() {
    open_.pop_back();
    return true;
  }

  template <typename Exception>
  bool parse_error(std::size_t, const std::string&, const Exception& error) {
    throw error;
  }

 private:
  // Puts a value where the parser is: the root, the next element of an array, or the value
  // of the key just read. Returns where it went.
  Json* put(Json value) {
    if (open_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    if (open_.back()->is_array()) {
      open_.back()->get_ptr<Json::array_t*>()->push_back(std::move(value));
      return &open_.back()->get_ptr<Json::array_t*>()->back();
    }
    *member_ = std::move(value);
    return member_;
  }
  bool place(Json value) {
    put(std::move(value));
    return true;
  }
  bool open(Json::value_t type) {
    if (open_.size() >= static_cast<std::size_t>(kMaxJSONDepth)) throw TooDeep{};
    open_.push_back(put(Json(type)));
    return true;
  }

  Json& root_;
  std::vector<Json*> open_;  // the containers being filled, innermost last
  Json* member_ = nullptr;
};

}  // namespace

Result<Json> decodeJSON(std::string_view text) {
  // The parser takes a NUL byte for the end of its input, so a value followed by one and more
  // bytes would pass; raw NUL is never valid JSON anywhere.
  if (auto nul = text.find('\0'); nul != std::string_view::npos) {
    return fail("invalid JSON: NUL byte at offset " + std::to_string(nul));
  }
  try {
    Json value;
    TreeBuilder builder(value);
    Json::sax_parse(text, &builder);
    return value;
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
