// The one JSON encoder of the program. Records map to nlohmann::ordered_json so their fields
// keep declaration order; plain nlohmann::json objects (maps) come out with sorted keys.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace orvex::sys {

using Json = nlohmann::ordered_json;

// Encodes compactly (indent < 0) or with `indent` spaces per level. "<", ">" and "&" inside
// strings are written as \u003c, \u003e and \u0026 so the text is safe to embed in HTML.
// Invalid UTF-8 is replaced rather than failing.
std::string encodeJSON(const Json& value, int indent = -1);
std::string encodeJSON(const nlohmann::json& value, int indent = -1);

// Parses text as JSON; returns a discarded value when it is not valid JSON.
Json parseJSON(const std::string& text);

}  // namespace orvex::sys
