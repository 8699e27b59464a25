// The SDK's JSON mapping machinery (internal). A record lists its fields once, as (key, member,
// rule) triples in declaration order; encodeRecord and decodeRecord walk that list, so the
// written order and the decoded keys can never drift apart.
#pragma once

#include <algorithm>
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

#include "sdk/records/record.h"
#include "sys/huge_pages.h"
#include "sys/inline_string.h"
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

// What decoding from the tree carries along: the memory the records may still take, charged
// before each allocation whose size the tree shows (a list's room, a text), and the numbers of
// the answer too large for a double, which the tree holds as stand-ins (sys::HugeNumbers).
struct Decoding {
  std::size_t allowance = SIZE_MAX;
  const sys::HugeNumbers* hugeNumbers = nullptr;

  // Throws Exhausted when `bytes` would go past the allowance.
  void charge(std::size_t bytes);
  // Throws the decoding error of a number too large for a double when `json` stands for one.
  void checkHuge(const sys::Json& json) const;
};

// The records of an answer would take more memory than its Decoding allows.
struct Exhausted : std::exception {
  const char* what() const noexcept override { return "answer too large to hold"; }
};

inline void Decoding::charge(std::size_t bytes) {
  if (bytes > allowance) throw Exhausted{};
  allowance -= bytes;
}

// The bytes a text of `length` takes beyond its record, as a record's text (Text) or a
// std::string allocates them.
template <typename Text>
std::size_t textBytes(std::size_t length) {
  if constexpr (std::is_same_v<Text, sys::InlineString>) {
    return sys::InlineString::heapBytes(length);
  } else {
    return length < sizeof(std::string) / 2 ? 0 : length + 1;
  }
}

// The types a JSON text decodes into.
template <typename T>
inline constexpr bool kIsText =
    std::is_same_v<T, std::string> || std::is_same_v<T, sys::InlineString>;

// "number overflow parsing '<token>'", as the JSON library words it, quoting the start only.
inline std::string hugeNumberText(std::string_view token) {
  constexpr std::size_t kQuoted = 24;
  if (token.size() <= kQuoted) return "number overflow parsing '" + std::string(token) + "'";
  return "number overflow parsing '" + std::string(token.substr(0, kQuoted)) + "…' (" +
         std::to_string(token.size()) + " characters)";
}

inline void Decoding::checkHuge(const sys::Json& json) const {
  if (hugeNumbers == nullptr || !json.is_number_float()) return;
  if (const std::string* token = hugeNumbers->token(json.get<double>())) {
    throw DecodeError(hugeNumberText(*token));
  }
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

// Decodes `json` into `out`, charging `decoding` for what it builds. Null leaves `out` unchanged;
// records go through their decodeTree.
template <typename T>
void decodeValue(const sys::Json& json, T& out, Decoding& decoding) {
  if (json.is_null()) return;
  if constexpr (std::is_same_v<T, sys::Json>) {
    out = json;
  } else if constexpr (kIsText<T>) {
    if (!json.is_string()) mismatch(json, "text");
    const auto& text = json.template get_ref<const std::string&>();
    decoding.charge(textBytes<T>(text.size()));
    out = text;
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
      decoding.checkHuge(json);
      mismatch(json, "integer");
    }
  } else if constexpr (std::is_same_v<T, double>) {
    if (!json.is_number()) mismatch(json, "number");
    decoding.checkHuge(json);
    out = json.template get<double>();
  } else if constexpr (IsOptional<T>::value) {
    typename T::value_type value{};
    decodeValue(json, value, decoding);
    out = std::move(value);
  } else if constexpr (IsVector<T>::value) {
    if (!json.is_array()) mismatch(json, "list");
    T values;
    decoding.charge(json.size() * sizeof(typename T::value_type));
    values.reserve(json.size());
    for (std::size_t i = 0; i < json.size(); ++i) {
      typename T::value_type value{};
      try {
        decodeValue(json[i], value, decoding);
      } catch (DecodeError& e) {
        e.prependIndex(i);
        throw;
      }
      values.push_back(std::move(value));
    }
    out = std::move(values);
  } else {
    if (!json.is_object()) mismatch(json, "object");
    decodeTree(json, out, decoding);
  }
}

// Encodes one value: records through their to_json, absent optionals as null.
template <typename T>
sys::Json encodeValue(const T& value) {
  if constexpr (std::is_same_v<T, sys::InlineString>) {
    return sys::Json(value.view());
  } else if constexpr (std::is_same_v<T, sys::Json> || std::is_same_v<T, std::string> ||
                       std::is_same_v<T, std::string_view> || std::is_same_v<T, bool> ||
                       std::is_same_v<T, std::int64_t> || std::is_same_v<T, double>) {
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
  if constexpr (kIsText<T> || IsVector<T>::value) {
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
void decodeField(const sys::Json& json, R& record, const Field<R, T>& f, Decoding& decoding) {
  auto it = json.find(f.key);
  if (it == json.end()) return;
  try {
    decodeValue(*it, record.*(f.member), decoding);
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
void decodeRecord(const sys::Json& json, R& record, const Fields& fields, Decoding& decoding) {
  if (!json.is_object()) return;
  std::apply([&](const auto&... f) { (decodeField(json, record, f, decoding), ...); }, fields);
}

// Writes one value as encodeValue's tree would be written, straight to `out`.
template <typename T>
void writeValue(sys::JSONWriter& out, const T& value) {
  if constexpr (kIsText<T>) {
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
    return in.string(out) && in.allow(textBytes<std::string>(out.capacity()));
  } else if constexpr (std::is_same_v<T, sys::InlineString>) {
    // The view points into the body, or into the reader's buffer until its next string.
    std::string_view text;
    if (!in.text(text) || !in.allow(textBytes<T>(text.size()))) return false;
    out = text;
    return true;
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
    constexpr bool kRecords = std::is_class_v<Element> && !kIsText<Element> &&
                              !IsOptional<Element>::value && !IsVector<Element>::value;
    T values;
    // The list's room is charged before it is made, whether reserved at once or grown.
    auto room = [&](std::size_t capacity) {
      if (!in.allow((capacity - values.capacity()) * sizeof(Element))) return false;
      values.reserve(capacity);
      sys::preferHugePages(values.data(), values.capacity() * sizeof(Element));
      return true;
    };
    // Records are large, so lists of them start with room for one, and the outermost (the one
    // that may fill the rest of the text) takes room for as many more as the text left would
    // hold were they the size of those read so far, and a quarter more: no room lost to
    // growth, no moves. At most half of the allowance goes to the first guess, so that a list
    // longer than guessed can still double; a later one is never more than doubling.
    const bool guess = kRecords && in.enterList();
    if (!in.beginArray()) return false;
    const std::size_t start = in.offset();
    // Room for more once the list is full, `read` items having been read.
    auto grow = [&](std::size_t read) {
      std::size_t capacity = std::max<std::size_t>(kRecords ? 1 : 4, 2 * values.size());
      if (guess) {
        const std::size_t each = std::max<std::size_t>(1, (in.offset() - start) / read);
        const std::size_t guessed = std::max(values.size() + 1, read + in.left() / each * 5 / 4);
        const std::size_t limit =
            values.empty() ? std::max<std::size_t>(1, in.allowance() / 2 / sizeof(Element))
                           : capacity;
        capacity = std::min(guessed, limit);
      }
      return room(capacity);
    };
    while (in.nextElement()) {
      if (values.empty()) {
        // The first is read aside, so that its size can tell how many more there may be.
        Element first{};
        if (!readValue(in, first) || !grow(1)) return false;
        values.push_back(std::move(first));
      } else {
        // The others are read in place.
        if (values.size() == values.capacity() && !grow(values.size())) return false;
        if (!readValue(in, values.emplace_back())) return false;
      }
    }
    if (!in.ok()) return false;
    if constexpr (kRecords) in.leaveList();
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
// field given twice fails. Answers list the fields in the record's order, leaving some out, so
// each field in turn is tried on the key at the cursor and read where it stands; the first key
// out of that order goes the general way, as does every one after it, each tried first as the
// field after the last one read.
template <typename R, typename Fields, std::size_t... I>
bool readMembers(sys::JSONReader& in, R& record, const Fields& fields, std::index_sequence<I...>) {
  constexpr std::size_t count = sizeof...(I);
  static_assert(count <= 64, "seen fields are kept in 64 bits");
  std::uint64_t seen = 0;
  std::size_t next = 0;
  bool more = in.nextMember(), failed = false;
  auto inOrder = [&]<std::size_t J>(std::integral_constant<std::size_t, J>) {
    if (!more || failed || !in.memberIs(std::get<J>(fields).name())) return;
    if (!readValue(in, record.*(std::get<J>(fields).member))) {
      failed = true;
      return;
    }
    seen |= std::uint64_t{1} << J;
    next = J + 1;
    more = in.nextMember();
  };
  (inOrder(std::integral_constant<std::size_t, I>{}), ...);
  if (failed) return false;
  if (!more) return in.ok();

  const std::array<std::string_view, count> names = {std::get<I>(fields).name()...};
  using Reader = bool (*)(sys::JSONReader&, R&, const Fields&);
  static constexpr std::array<Reader, count> readers = {&readFieldAt<I, R, Fields>...};
  std::string_view key;
  for (; more; more = in.nextMember()) {
    std::size_t i = next;
    if (i >= count || !in.memberIs(names[i])) {
      if (!in.memberKey(key)) return false;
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
#define ORVEX_SDK_JSON_DEFINE(Record)                                                 \
  void to_json(sys::Json& json, const Record& record) {                               \
    codec::encodeRecord(json, record, fieldsOf(record));                              \
  }                                                                                   \
  void from_json(const sys::Json& json, Record& record) {                             \
    codec::Decoding unlimited;                                                        \
    codec::decodeRecord(json, record, fieldsOf(record), unlimited);                   \
  }                                                                                   \
  void decodeTree(const sys::Json& json, Record& record, codec::Decoding& decoding) { \
    codec::decodeRecord(json, record, fieldsOf(record), decoding);                    \
  }                                                                                   \
  bool readJSON(sys::JSONReader& in, Record& record) {                                \
    return codec::readRecord(in, record, fieldsOf(record));                           \
  }                                                                                   \
  void writeJSON(sys::JSONWriter& out, const Record& record) {                        \
    codec::writeRecord(out, record, fieldsOf(record));                                \
  }
