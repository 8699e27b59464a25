#include "sys/json.h"

#include <array>
#include <charconv>
#include <functional>
#include <memory>
#include <ostream>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "sys/json_reader.h"
#include "sys/json_writer.h"

namespace orvex::sys {
namespace {

// A float token of the library's (which reads back exactly) spelled as the platform's own
// encoder writes it (appendJSONFloat).
void appendFloat(std::string& out, std::string_view token) {
  double value = 0;
  auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
  if (error != std::errc() || end != token.data() + token.size()) {
    out += token;
    return;
  }
  appendJSONFloat(out, value);
}

// The library's text made ours as it is written, in chunks: "<", ">" and "&", which are not
// structural JSON characters and so only occur inside strings, become their \u escapes, which
// mean the same thing; and each float (a number outside strings with a point or an exponent)
// is spelled by appendFloat. Nothing holds the whole text, so a large document costs no more
// than a chunk beyond its tree.
constexpr std::array<bool, 256> byteSet(std::string_view bytes) {
  std::array<bool, 256> set{};
  for (char c : bytes) set[static_cast<unsigned char>(c)] = true;
  return set;
}

class Finisher : public nlohmann::detail::output_adapter_protocol<char> {
 public:
  explicit Finisher(std::function<void(std::string_view)> sink) : sink_(std::move(sink)) {
    out_.reserve(kChunk + 64);
  }

  void write_character(char c) override { put(c); }
  void write_characters(const char* text, std::size_t length) override {
    for (std::size_t i = 0; i < length;) {
      // Runs of bytes that are copied as they are, most of the text, go in at once.
      std::size_t run = i;
      if (inString_ && !escaped_) {
        while (run < length && !isStringSpecial(text[run])) ++run;
      } else if (!inString_ && !inNumber_) {
        while (run < length && !isValueStart(text[run])) ++run;
      }
      if (run > i) {
        out_.append(text + i, run - i);
        i = run;
        if (out_.size() >= kChunk) emit();
      } else {
        put(text[i++]);
      }
    }
  }

  // Writes what is left; the document is complete.
  void flush() {
    endNumber();
    if (!out_.empty()) emit();
  }

 private:
  static constexpr std::size_t kChunk = 64 * 1024;

  void put(char c) {
    if (inNumber_) {
      if ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E') {
        number_ += c;
        return;
      }
      endNumber();
    }
    if (escaped_) {
      escaped_ = false;
      out_ += c;
    } else if (inString_) {
      switch (c) {
        case '\\':
          escaped_ = true;
          out_ += c;
          break;
        case '"':
          inString_ = false;
          out_ += c;
          break;
        case '<':
          out_ += "\\u003c";
          break;
        case '>':
          out_ += "\\u003e";
          break;
        case '&':
          out_ += "\\u0026";
          break;
        default:
          out_ += c;
      }
    } else if (c == '"') {
      inString_ = true;
      out_ += c;
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      inNumber_ = true;
      number_.assign(1, c);
    } else {
      out_ += c;
    }
    if (out_.size() >= kChunk) emit();
  }

  // Bytes that end a run of plain text inside a string, and outside one.
  static constexpr auto kStringSpecial = byteSet("\"\\<>&");
  static constexpr auto kValueStart = byteSet("\"-0123456789");
  static bool isStringSpecial(char c) { return kStringSpecial[static_cast<unsigned char>(c)]; }
  static bool isValueStart(char c) { return kValueStart[static_cast<unsigned char>(c)]; }

  void emit() {
    sink_(out_);
    out_.clear();
  }

  void endNumber() {
    if (!inNumber_) return;
    inNumber_ = false;
    if (number_.find_first_of(".eE") == std::string::npos) {
      out_ += number_;
    } else {
      appendFloat(out_, number_);
    }
  }

  std::function<void(std::string_view)> sink_;
  std::string out_;     // the chunk being filled
  std::string number_;  // the number token being read
  bool inString_ = false, escaped_ = false, inNumber_ = false;
};

bool isValidUTF8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
    } else if (std::size_t length = validUTF8Sequence(text, i); length != 0) {
      i += length;
    } else {
      return false;
    }
  }
  return true;
}

// Whether every string and key in `value` is valid UTF-8, as nearly all are.
template <typename Value>
bool hasValidStrings(const Value& value) {
  if (value.is_string()) return isValidUTF8(value.template get_ref<const std::string&>());
  if (value.is_object()) {
    for (const auto& [key, member] : value.items()) {
      if (!isValidUTF8(key) || !hasValidStrings(member)) return false;
    }
  } else if (value.is_array()) {
    for (const auto& element : value) {
      if (!hasValidStrings(element)) return false;
    }
  }
  return true;
}

// `value` with its strings and keys made valid UTF-8 by the one rule of the program
// (appendValidUTF8), not the library's, which gives a sequence cut short one U+FFFD in all.
template <typename Value>
Value withValidStrings(const Value& value) {
  auto valid = [](std::string_view text) {
    std::string out;
    appendValidUTF8(out, text);
    return out;
  };
  if (value.is_string()) return Value(valid(value.template get_ref<const std::string&>()));
  if (value.is_object()) {
    Value out = Value::object();
    for (const auto& [key, member] : value.items()) out[valid(key)] = withValidStrings(member);
    return out;
  }
  if (value.is_array()) {
    Value out = Value::array();
    for (const auto& element : value) out.push_back(withValidStrings(element));
    return out;
  }
  return value;
}

template <typename Value>
void write(const Value& value, int indent, std::function<void(std::string_view)> sink) {
  if (!hasValidStrings(value)) {
    write(withValidStrings(value), indent, std::move(sink));
    return;
  }
  auto finisher = std::make_shared<Finisher>(std::move(sink));
  nlohmann::detail::serializer<Value> serializer(finisher, ' ',
                                                 nlohmann::json::error_handler_t::replace);
  serializer.dump(value, indent >= 0, false, indent >= 0 ? static_cast<unsigned>(indent) : 0);
  finisher->flush();
}

template <typename Value>
std::string encode(const Value& value, int indent) {
  std::string out;
  write(value, indent, [&](std::string_view chunk) { out += chunk; });
  return out;
}

template <typename Value>
void writeTo(std::ostream& out, const Value& value, int indent) {
  write(value, indent, [&](std::string_view chunk) {
    out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
  });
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

std::string encodeJSON(const Json& value, int indent) {
  return encode(value, indent);
}

std::string encodeJSON(const nlohmann::json& value, int indent) {
  return encode(value, indent);
}

void writeJSON(std::ostream& out, const Json& value, int indent) {
  writeTo(out, value, indent);
}

void writeJSON(std::ostream& out, const nlohmann::json& value, int indent) {
  writeTo(out, value, indent);
}

void writeJSONList(std::ostream& out, std::size_t count,
                   const std::function<Json(std::size_t)>& element, int indent) {
  auto finisher = std::make_shared<Finisher>([&](std::string_view chunk) {
    out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
  });
  nlohmann::detail::serializer<Json> serializer(finisher, ' ',
                                                nlohmann::json::error_handler_t::replace);
  // The library's own layout of a list, element by element.
  const bool pretty = indent >= 0;
  const auto step = static_cast<unsigned>(pretty ? indent : 0);
  const std::string margin(step, ' ');
  if (count == 0) {
    finisher->write_characters("[]", 2);
  } else {
    finisher->write_characters(pretty ? "[\n" : "[", pretty ? 2 : 1);
    for (std::size_t i = 0; i < count; ++i) {
      if (i > 0) finisher->write_characters(pretty ? ",\n" : ",", pretty ? 2 : 1);
      finisher->write_characters(margin.data(), margin.size());
      Json value = element(i);
      if (!hasValidStrings(value)) value = withValidStrings(value);
      serializer.dump(value, pretty, false, step, step);
    }
    finisher->write_characters(pretty ? "\n]" : "]", pretty ? 2 : 1);
  }
  finisher->flush();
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
