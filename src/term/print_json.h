// printJSON for any value convertible to JSON, apart from term/print.h because it needs the
// whole JSON library where it is used.
#pragma once

#include <ostream>
#include <string>

#include "sys/error.h"
#include "sys/json.h"
#include "term/print.h"

namespace orvex::term {

// Any value convertible to sys::Json (records with a to_json, vectors of them, maps). A value
// that fails to convert prints nothing and is an error: a program reading the output must
// never take an empty answer for a successful one.
template <typename T>
[[nodiscard]] Status printJSON(std::ostream& out, const T& value) {
  sys::Json json;
  try {
    json = value;
  } catch (const nlohmann::json::exception& e) {
    return fail(std::string("encoding JSON: ") + e.what());
  }
  return printJSON(out, json);
}

}  // namespace orvex::term
