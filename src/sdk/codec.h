// The SDK's JSON mapping machinery (internal). A record lists its fields once, as (key, member,
// rule) triples in declaration order; encodeRecord and decodeRecord walk that list, so the
// written order and the decoded keys can never drift apart.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "sys/json.h"
#include "sys/json_reader.h"
#include "sys/json_writer.h"

namespace orvex::sdk::codec {

// A value that does not fit the type of the field it is decoded into. The path from the top of
// the document ("data.serviceList.nodes[0].ttl") is completed while the error travels up.
class DecodeError : public std::exception {
 public:
  explicit DecodeError(std::string problem) : problem_(std::move(problem)) { update(); }

  void prependKey(std::string_view key) {
    path_ = path_.empty() || path_[0] == '[' ? std::string(key) + path_
                                             : std::string(key) + "." + path_;
    update();
  }
  void prependIndex(std::size_t index) {
    // Built front to back: GCC 12 warns falsely (-Wrestrict) about `"[" + text` at -O3.
    std::string prefix = "[";
    prefix += std::to_string(index);
    prefix += ']';
    if (!path_.empty() && path_[0] != '[') prefix += '.';
    path_ = std::move(prefix) + path_;
    update();
  }
  const char* what() const noexcept override { return text_.c_str(); }

 private:
  void update() { text_ = path_.empty() ? problem_ : path_ + ": " + problem_; }

  std::string path_;
  std::string problem_;
  std::string text_;
};

// How a field is written.
enum class Rule {
  Always,         // always written (an empty list as [])
  OmitEmpty,      // left out when empty: "", 0, false, an empty list, an absent value
  NullWhenEmpty,  // always written, an empty list as null
};

template <typename R, typename T>
struct Field {
  const char* key;
  T R::*member;
  Rule rule;
  std::size_t length;  // of the key, which readers compare with every key they meet

  std::string_view name() const { return {key, length}; }
};

template <typename R, typename T>
constexpr Field<R, T> field(const char* key, T R::*member, Rule rule = Rule::Always) {
  return {key, member, rule, std::char_traits<char>::length(key)};
}

template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <typename T>
struct IsVector : std::false_type {};
template <typename T>
struct IsVector<std::vector<T>> : std::true_type {};

// The JSON kind of a value, in words for decoding errors.
inline const char* kindOf(const sys::Json& json) {
  switch (json.type()) {
    case sys::Json::value_t::null:
      return "null";
    case sys::Json::value_t::boolean:
      return "boolean";
    case sys::Json::value_t::string:
      return "text";
    case sys::Json::value_t::number_integer:
    case sys::Json::value_t::number_unsigned:
      return "integer";
    case sys::Json::value_t::number_float:
      return "number";
    case sys::Json::value_t::array:
      return "list";
    case sys::Json::value_t::object:
      return "object";
    default:
      return "value";
  }
}

[[noreturn]] inline void mismatch(const sys::Json& json, const char* expected) {
  throw DecodeError(std::string("expected ") + expected + ", got " + kindOf(json));
}

// Decodes `json` into `out`. Null leaves `out` unchanged; records go through their from_json.
template <typename T>
void decodeValue(const sys::Json& json, T& out) {
  if (json.is_null()) return;
  if constexpr (std::is_same_v<T, sys::Json>) {
    out = json;
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!json.is_string()) mismatch(json, "text");
    out = json.template get_ref<const std::string&>();
  } else if constexpr (std::is_same_v<T, bool>) {
    if (!json.is_boolean()) mismatch(json, "boolean");
    out = json.template get<bool>();
  } else if constexpr (std::is_same_v<T, std::int64_t>) {
    if (json.is_number_unsigned()) {
      auto value = json.template get<std::uint64_t>();
      if (value > static_cast<std::uint64_t>(INT64_MAX)) {
        throw DecodeError("integer " + std::to_string(value) + " out of range");
      }
      out = static_cast<std::int64_t>(value);
    } else if (json.is_number_integer()) {
      out = json.template get<std::int64_t>();
    } else if (json.is_number_float() && json.template get<double>() == 0 &&
               std::signbit(json.template get<double>())) {
      out = 0;  // "-0", which the tree holds as a float to keep its sign
    } else {
      mismatch(json, "integer");
    }
  } else if constexpr (std::is_same_v<T, double>) {
    if (!json.is_number()) mismatch(json, "number");
    out = json.template get<double>();
  } else if constexpr (IsOptional<T>::value) {
    typename T::value_type value{};
    decodeValue(json, value);
    out = std::move(value);
  } else if constexpr (IsVector<T>::value) {
    if (!json.is_array()) mismatch(json, "list");
    T values;
    values.reserve(json.size());
    for (std::size_t i = 0; i < json.size(); ++i) {
      typename T::value_type value{};
      try {
        decodeValue(json[i], value);
      } catch (DecodeError& e) {
        e.prependIndex(i);
        throw;
      }
      values.push_back(std::move(value));
    }
    out = std::move(values);
  } else {
    if (!json.is_object()) mismatch(json, "object");
    from_json(json, out);
  }
}

// Encodes one value: records through their to_json, absent optionals as null.
template <typename T>
sys::Json encodeValue(const T& value) {
  if constexpr (std::is_same_v<T, sys::Json> || std::is_same_v<T, std::string> ||
                std::is_same_v<T, bool> || std::is_same_v<T, std::int64_t> ||
                std::is_same_v<T, double>) {
    return sys::Json(value);
  } else if constexpr (IsOptional<T>::value) {
    return value ? encodeValue(*value) : sys::Json(nullptr);
  } else if constexpr (IsVector<T>::value) {
    sys::Json list = sys::Json::array();
    for (const auto& element : value) list.push_back(encodeValue(element));
    return list;
  } else {
    sys::Json json;
    to_json(json, value);
    return json;
  }
}

template <typename T>
bool isEmpty(const T& value) {
  if constexpr (std::is_same_v<T, std::string> || IsVector<T>::value) {
    return value.empty();
  } else if constexpr (std::is_same_v<T, bool>) {
    return !value;
  } else if constexpr (std::is_arithmetic_v<T>) {
    return value == 0;
  } else if constexpr (IsOptional<T>::value) {
    return !value.has_value();
  } else {
    return false;
  }
}

template <typename R, typename T>
void encodeField(sys::Json& json, const R& record, const Field<R, T>& f) {
  const T& value = record.*(f.member);
  switch (f.rule) {
    case Rule::Always:
      json[f.key] = encodeValue(value);
      break;
    case Rule::OmitEmpty:
      if (!isEmpty(value)) json[f.key] = encodeValue(value);
      break;
    case Rule::NullWhenEmpty:
      json[f.key] = isEmpty(value) ? sys::Json(nullptr) : encodeValue(value);
      break;
  }
}

template <typename R, typename T>
void decodeField(const sys::Json& json, R& record, const Field<R, T>& f) {
  auto it = json.find(f.key);
  if (it == json.end()) return;
  try {
    decodeValue(*it, record.*(f.member));
  } catch (DecodeError& e) {
    e.prependKey(f.key);
    throw;
  }
}

// `fields` is the record's (key, member, rule) tuple.
template <typename R, typename Fields>
void encodeRecord(sys::Json& json, const R& record, const Fields& fields) {
  json = sys::Json::object();
  std::apply([&](const auto&... f) { (encodeField(json, record, f), ...); }, fields);
}

template <typename R, typename Fields>
void decodeRecord(const sys::Json& json, R& record, const Fields& fields) {
  if (!json.is_object()) return;
  std::apply([&](const auto&... f) { (decodeField(json, record, f), ...); }, fields);
}

// Writes one value as encodeValue's tree would be written, straight to `out`.
template <typename T>
void writeValue(sys::JSONWriter& out, const T& value) {
  if constexpr (std::is_same_v<T, std::string>) {
    out.string(value);
  } else if constexpr (std::is_same_v<T, bool>) {
    out.boolean(value);
  } else if constexpr (std::is_same_v<T, std::int64_t>) {
    out.integer(value);
  } else if constexpr (std::is_same_v<T, double>) {
    out.number(value);
  } else if constexpr (IsOptional<T>::value) {
    if (value) {
      writeValue(out, *value);
    } else {
      out.null();
    }
  } else if constexpr (IsVector<T>::value) {
    out.beginArray();
    for (const auto& element : value) writeValue(out, element);
    out.endArray();
  } else {
    writeJSON(out, value);
  }
}

template <typename R, typename T>
void writeField(sys::JSONWriter& out, const R& record, const Field<R, T>& f) {
  const T& value = record.*(f.member);
  switch (f.rule) {
    case Rule::Always:
      out.key(f.name());
      writeValue(out, value);
      break;
    case Rule::OmitEmpty:
      if (!isEmpty(value)) {
        out.key(f.name());
        writeValue(out, value);
      }
      break;
    case Rule::NullWhenEmpty:
      out.key(f.name());
      if (isEmpty(value)) {
        out.null();
      } else {
        writeValue(out, value);
      }
      break;
  }
}

template <typename R, typename Fields>
void writeRecord(sys::JSONWriter& out, const R& record, const Fields& fields) {
  out.beginObject();
  std::apply([&](const auto&... f) { (writeField(out, record, f), ...); }, fields);
  out.endObject();
}

// The fast path of decoding: `out` read straight from the text, with the same result as
// decodeValue on the tree decodeJSON would build. Returns false, leaving `out` partly filled,
// wherever the two could differ or decodeValue would fail (a type mismatch, a key given twice
// for a field, a generic JSON field); the caller then decodes the text the slow way, which
// gives the exact failure.
template <typename T>
bool readValue(sys::JSONReader& in, T& out) {
  using Kind = sys::JSONReader::Kind;
  if (in.peek() == Kind::Null) return in.null();
  if constexpr (std::is_same_v<T, sys::Json>) {
    return false;
  } else if constexpr (std::is_same_v<T, std::string>) {
    return in.string(out);
  } else if constexpr (std::is_same_v<T, bool>) {
    return in.boolean(out);
  } else if constexpr (std::is_same_v<T, std::int64_t>) {
    return in.integer(out);
  } else if constexpr (std::is_same_v<T, double>) {
    return in.number(out);
  } else if constexpr (IsOptional<T>::value) {
    typename T::value_type value{};
    if (!readValue(in, value)) return false;
    out = std::move(value);
    return true;
  } else if constexpr (IsVector<T>::value) {
    using Element = typename T::value_type;
    T values;
    if constexpr (std::is_class_v<Element> && !std::is_same_v<Element, std::string> &&
                  !IsOptional<Element>::value && !IsVector<Element>::value) {
      values.reserve(in.countObjects());  // records are large: no room lost to growth
    }
    if (!in.beginArray()) return false;
    while (in.nextElement()) {
      Element value{};
      if (!readValue(in, value)) return false;
      values.push_back(std::move(value));
    }
    if (!in.ok()) return false;
    out = std::move(values);
    return true;
  } else {
    return readJSON(in, out);
  }
}

template <std::size_t I, typename R, typename Fields>
bool readFieldAt(sys::JSONReader& in, R& record, const Fields& fields) {
  return readValue(in, record.*(std::get<I>(fields).member));
}

// Reads each member into the field of that name, skipping keys the record does not name; a
// field given twice fails. Answers list the fields in the record's order, so the field after
// the last one read is tried first.
template <typename R, typename Fields, std::size_t... I>
bool readMembers(sys::JSONReader& in, R& record, const Fields& fields, std::index_sequence<I...>) {
  constexpr std::size_t count = sizeof...(I);
  static_assert(count <= 64, "seen fields are kept in 64 bits");
  const std::array<std::string_view, count> names = {std::get<I>(fields).name()...};
  using Reader = bool (*)(sys::JSONReader&, R&, const Fields&);
  static constexpr std::array<Reader, count> readers = {&readFieldAt<I, R, Fields>...};
  std::uint64_t seen = 0;
  std::size_t next = 0;
  std::string_view key;
  while (in.nextMember(key)) {
    std::size_t i = next;
    if (i >= count || names[i] != key) {
      i = 0;
      while (i < count && names[i] != key) ++i;
    }
    if (i == count) {
      if (!in.skip()) return false;
      continue;
    }
    const std::uint64_t bit = std::uint64_t{1} << i;
    if ((seen & bit) != 0 || !readers[i](in, record, fields)) return false;
    seen |= bit;
    next = i + 1;
  }
  return in.ok();
}

template <typename R, typename Fields>
bool readRecord(sys::JSONReader& in, R& record, const Fields& fields) {
  if (!in.beginObject()) return false;
  return readMembers(in, record, fields, std::make_index_sequence<std::tuple_size_v<Fields>>{});
}

}  // namespace orvex::sdk::codec

// Defines the functions that ORVEX_SDK_JSON declares, from the record's field list
// (a `fieldsOf(const Record&)` in scope). Used inside namespace orvex::sdk.
#define ORVEX_SDK_JSON_DEFINE(Record)                          \
  void to_json(sys::Json& json, const Record& record) {        \
    codec::encodeRecord(json, record, fieldsOf(record));       \
  }                                                            \
  void from_json(const sys::Json& json, Record& record) {      \
    codec::decodeRecord(json, record, fieldsOf(record));       \
  }                                                            \
  bool readJSON(sys::JSONReader& in, Record& record) {         \
    return codec::readRecord(in, record, fieldsOf(record));    \
  }                                                            \
  void writeJSON(sys::JSONWriter& out, const Record& record) { \
    codec::writeRecord(out, record, fieldsOf(record));         \
  }
