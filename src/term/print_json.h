// printJSON of anything that writes itself through sys::JSONWriter: a record (its
// writeJSON(sys::JSONWriter&, const T&) beside its field list), a generic document (sys::Json
// or nlohmann::json, walked by sys::writeJSON), or a list of either. A new type needs nothing
// here, and no file that prints needs the JSON library.
#pragma once

#include <ostream>
#include <type_traits>
#include <vector>

#include "sys/json_writer.h"

namespace orvex::term {

template <typename T>
concept WritesJSON = requires(sys::JSONWriter& out, const T& value) {
  writeJSON(out, value);
};

template <typename T>
struct IsList : std::false_type {};
template <typename T>
struct IsList<std::vector<T>> : std::true_type {};

template <typename T>
concept PrintsAsJSON = WritesJSON<T> ||(IsList<T>::value&& WritesJSON<typename T::value_type>);

// `value` as one JSON document with two-space indentation and a final line feed; "<", ">"
// and "&" inside strings escaped as \u003c, \u003e, \u0026. Object keys keep their order
// (record fields in declaration order); plain nlohmann::json objects (maps) come out sorted.
// The text goes out as it is made, in chunks of 64 KiB, and a list element by element, so a
// long list is never held a second time as JSON.
template <PrintsAsJSON T>
void printJSON(std::ostream& out, const T& value) {
  sys::JSONWriter writer(out, 2);
  if constexpr (WritesJSON<T>) {
    writeJSON(writer, value);
  } else {
    writer.beginArray();
    for (const auto& element : value) writeJSON(writer, element);
    writer.endArray();
  }
  writer.flush();
  out << '\n';
}

}  // namespace orvex::term
