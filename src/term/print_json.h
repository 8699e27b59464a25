// printJSON for any value convertible to JSON, apart from term/print.h because it needs the
// whole JSON library where it is used.
#pragma once

#include <ostream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "sys/error.h"
#include "sys/json.h"
#include "sys/json_writer.h"
#include "term/print.h"

namespace orvex::term {

template <typename T>
struct IsList : std::false_type {};
template <typename T>
struct IsList<std::vector<T>> : std::true_type {};

// Records that write their own JSON text (a writeJSON(sys::JSONWriter&, const T&) found by
// argument-dependent lookup).
template <typename T, typename = void>
struct WritesItself : std::false_type {};
template <typename T>
struct WritesItself<
    T, std::void_t<decltype(writeJSON(std::declval<sys::JSONWriter&>(), std::declval<const T&>()))>>
    : std::true_type {};

// Any value convertible to sys::Json (records with a to_json, vectors of them, maps). A value
// that fails to convert prints nothing and is an error: a program reading the output must
// never take an empty answer for a successful one. Lists are converted and written one
// element at a time, so a long list is never held a second time as JSON; the text goes out
// in chunks of 64 KiB, and a conversion failing after the first chunk leaves an unfinished
// document before the error. Records that write themselves, alone or listed, go straight
// from their fields to the text, with the same bytes and no way to fail.
template <typename T>
[[nodiscard]] Status printJSON(std::ostream& out, const T& value) {
  if constexpr (WritesItself<T>::value) {
    sys::JSONWriter writer(out, 2);
    writeJSON(writer, value);
    writer.flush();
    out << '\n';
    return {};
  } else if constexpr (IsList<T>::value && WritesItself<typename T::value_type>::value) {
    sys::JSONWriter writer(out, 2);
    writer.beginArray();
    for (const auto& element : value) writeJSON(writer, element);
    writer.endArray();
    writer.flush();
    out << '\n';
    return {};
  } else {
    try {
      if constexpr (IsList<T>::value) {
        sys::writeJSONList(
            out, value.size(), [&](std::size_t i) { return sys::Json(value[i]); }, 2);
        out << '\n';
        return {};
      } else {
        sys::Json json = value;
        return printJSON(out, json);
      }
    } catch (const nlohmann::json::exception& e) {
      return fail(std::string("encoding JSON: ") + e.what());
    }
  }
}

}  // namespace orvex::term
