// The JSON value type by name only, for headers that merely declare functions taking or
// returning it: the full library (sys/json.h) costs seconds of compiling in every file that
// includes it, so only the files that build, read or encode JSON include that.
#pragma once

#include <nlohmann/json_fwd.hpp>

namespace orvex::sys {

// Object keys keep their insertion order (record fields in declaration order).
using Json = nlohmann::ordered_json;

class JSONReader;  // sys/json_reader.h
class JSONWriter;  // sys/json_writer.h

}  // namespace orvex::sys
