// JSON text of generic documents, and the reading of outside JSON text. Records map to
// nlohmann::ordered_json so their fields keep declaration order; plain nlohmann::json objects
// (maps) come out with sorted keys. All text is written by sys::JSONWriter (sys/json_writer.h).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "sys/error.h"
#include "sys/json_fwd.h"

#include <nlohmann/json.hpp>

namespace orvex::sys {

// U+FFFD, which stands in for each byte that is not part of valid UTF-8.
inline constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// `text` appended with each byte that is not part of valid UTF-8 replaced by U+FFFD: one
// replacement per byte, so a sequence cut short ("\xE2\x82" before "x") gives two. The one
// repair of the program, in what it reads and what it writes.
void appendValidUTF8(std::string& out, std::string_view text);

// `value` as JSON text, compactly (indent < 0) or with `indent` spaces per level: writeJSON
// (sys/json_writer.h) into a string. Floats are spelled by appendJSONFloat; "<", ">" and "&"
// in strings become \u003c, \u003e and \u0026 so the text is safe to embed in HTML; invalid
// UTF-8 is replaced, never refused.
std::string encodeJSON(const Json& value, int indent = -1);
std::string encodeJSON(const nlohmann::json& value, int indent = -1);

// Outside input nests no deeper than this; deeper text is refused while it is parsed, so no
// tree is ever built whose recursive copy could exhaust the stack.
inline constexpr int kMaxJSONDepth = 256;

// Where invalid JSON text went wrong, kept as the detail of decodeJSON's error.
struct JSONSyntaxError {
  std::size_t byte = 0;  // 1-based position of the byte where parsing stopped
};

// Parses text from outside as one JSON value. Fails with the parser's message on invalid JSON
// (with a JSONSyntaxError detail), on anything after the value (a NUL byte included), and on
// nesting deeper than kMaxJSONDepth.
Result<Json> decodeJSON(std::string_view text);

// decodeJSON without the reason: a discarded value when the text is refused.
Json parseJSON(std::string_view text);

}  // namespace orvex::sys
