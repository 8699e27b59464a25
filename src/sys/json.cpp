#include "sys/json.h"

#include <cstdint>
#include <sstream>
#include <string_view>
#include <utility>
#include <vector>

#include "sys/json_reader.h"
#include "sys/json_writer.h"

namespace orvex::sys {
namespace {

template <typename Value>
std::string encode(const Value& value, int indent) {
  std::ostringstream text;
  JSONWriter writer(text, indent);
  writeJSON(writer, value);
  writer.flush();
  return std::move(text).str();
}

}  // namespace

void appendValidUTF8(std::string& out, std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      out += text[i++];
    } else if (std::size_t length = validUTF8Sequence(text, i); length != 0) {
      out.append(text.substr(i, length));
      i += length;
    } else {
      out += kReplacementCharacter;
      ++i;
    }
  }
}

template <JSONTree Tree>
void writeJSON(JSONWriter& out, const Tree& tree) {
  switch (tree.type()) {
    case nlohmann::json::value_t::object:
      out.beginObject();
      for (const auto& [key, member] : tree.items()) {
        out.key(key);
        writeJSON(out, member);
      }
      out.endObject();
      break;
    case nlohmann::json::value_t::array:
      out.beginArray();
      for (const Tree& element : tree) writeJSON(out, element);
      out.endArray();
      break;
    case nlohmann::json::value_t::string:
      out.string(tree.template get_ref<const std::string&>());
      break;
    case nlohmann::json::value_t::number_integer:
      out.integer(tree.template get<std::int64_t>());
      break;
    case nlohmann::json::value_t::number_unsigned:
      out.unsignedInteger(tree.template get<std::uint64_t>());
      break;
    case nlohmann::json::value_t::number_float:
      out.number(tree.template get<double>());
      break;
    case nlohmann::json::value_t::boolean:
      out.boolean(tree.template get<bool>());
      break;
    default:
      out.null();
  }
}

template void writeJSON(JSONWriter&, const Json&);
template void writeJSON(JSONWriter&, const nlohmann::json&);

std::string encodeJSON(const Json& value, int indent) {
  return encode(value, indent);
}

std::string encodeJSON(const nlohmann::json& value, int indent) {
  return encode(value, indent);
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

// `text` with what the parser refuses inside strings and the platform's own decoders take:
// each byte that is not part of valid UTF-8 becomes U+FFFD, and so does a \u escape of a
// surrogate that is not half of a pair. Bytes outside strings are left for the parser to
// refuse.
std::string repairStrings(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 16);
  bool inString = false;
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (!inString) {
      inString = c == '"';
      out += c;
      ++i;
    } else if (c == '"') {
      inString = false;
      out += c;
      ++i;
    } else if (c == '\\' && i + 1 < text.size() && text[i + 1] == 'u') {
      int unit = hex4(text, i + 2);
      int next =
          i + 8 < text.size() && text[i + 6] == '\\' && text[i + 7] == 'u' ? hex4(text, i + 8) : -1;
      bool high = unit >= 0xD800 && unit <= 0xDBFF, low = unit >= 0xDC00 && unit <= 0xDFFF;
      if (high && next >= 0xDC00 && next <= 0xDFFF) {
        out.append(text.substr(i, 12));
        i += 12;
      } else if (high || low) {
        out += "\\ufffd";
        i += 6;
      } else {
        out.append(text.substr(i, 2));
        i += 2;
      }
    } else if (c == '\\') {
      out.append(text.substr(i, 2));
      i += 2;
    } else {
      // The run of bytes up to the next quote or backslash.
      std::size_t end = text.find_first_of("\"\\", i);
      if (end == std::string_view::npos) end = text.size();
      appendValidUTF8(out, text.substr(i, end - i));
      i = end;
    }
  }
  return out;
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
  // The library reads a number without a sign as unsigned, so a signed zero is "-0": it is
  // kept as the float it spells, as the platform's decoders read it, which integer fields
  // still take as 0.
  bool number_integer(Json::number_integer_t value) {
    return value == 0 ? place(-0.0) : place(value);
  }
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

namespace {

Result<Json> parse(std::string_view text) {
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

}  // namespace

Result<Json> decodeJSON(std::string_view text) {
  // The parser takes a NUL byte for the end of its input, so a value followed by one and more
  // bytes would pass; raw NUL is never valid JSON anywhere.
  if (auto nul = text.find('\0'); nul != std::string_view::npos) {
    return fail("invalid JSON: NUL byte at offset " + std::to_string(nul));
  }
  Result<Json> value = parse(text);
  if (value || !value.error().detail<JSONSyntaxError>()) return value;
  // One stray byte in a log line must not cost the whole answer: text refused for what its
  // strings hold is read again with them repaired. Text that is still refused is reported as
  // it was, at the byte where the original went wrong.
  std::string repaired = repairStrings(text);
  if (repaired == text) return value;
  Result<Json> again = parse(repaired);
  return again ? std::move(again) : std::move(value);
}

Json parseJSON(std::string_view text) {
  Result<Json> json = decodeJSON(text);
  return json ? std::move(*json) : Json(Json::value_t::discarded);
}

}  // namespace orvex::sys
