// How records map to JSON, for the record headers of each area (sdk/records/<area>.h).
//
// Every record maps to JSON with its fields in declaration order (the order the platform and
// the JSON output use). Decoding is lenient: keys a record does not name are ignored, absent
// or null values leave the field's default, and a value of the wrong JSON type is a decoding
// error. Output records write every field; input records leave out exactly the fields noted
// beside them, which is how "only the changed settings" reach the platform.
//
// Field names are the JSON keys in upper camel case with initialisms in capitals ("serviceId" is
// ServiceID, "vcpus" VCPUs, "ttl" TTL). Under each struct, its `fieldsOf` lists its keys as
// (key, member, rule) in declaration order, and ORVEX_SDK_JSON declares its mapping, which
// sdk/records.cpp defines from that list (sdk/codec.h walks it). A new field is one line in the
// struct and one in the list under it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <tuple>

#include "sys/inline_string.h"
#include "sys/json_fwd.h"

namespace orvex::sdk {

namespace codec {

struct Decoding;  // sdk/codec.h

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

}  // namespace codec

// The names the field lists are written in.
using codec::field;
inline constexpr codec::Rule kOmitEmpty = codec::Rule::OmitEmpty;
inline constexpr codec::Rule kNullWhenEmpty = codec::Rule::NullWhenEmpty;

// Declares the JSON mapping of one record (to_json writes it, from_json decodes it, decodeTree
// decodes it within an answer's limits, readJSON decodes it straight from the text when it can,
// writeJSON writes its text straight; see sdk/codec.h).
#define ORVEX_SDK_JSON(Record)                                                       \
  void to_json(sys::Json& json, const Record& record);                               \
  void from_json(const sys::Json& json, Record& record);                             \
  void decodeTree(const sys::Json& json, Record& record, codec::Decoding& decoding); \
  bool readJSON(sys::JSONReader& in, Record& record);                                \
  void writeJSON(sys::JSONWriter& out, const Record& record)

}  // namespace orvex::sdk
