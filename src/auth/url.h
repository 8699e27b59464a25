// Percent-encoding, form queries and the small part of URL parsing the browser login needs.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvex::auth {

// Decodes %XX escapes; with `plusIsSpace` (query text) a "+" is a space. Returns nullopt for a
// malformed escape.
std::optional<std::string> percentDecode(std::string_view text, bool plusIsSpace);

// Encodes for a form query: unreserved characters stay, a space becomes "+", every other byte
// becomes %XX with upper-case hex digits.
std::string queryEscape(std::string_view text);

// Query parameters in the order they appear; a key may repeat.
using QueryParams = std::vector<std::pair<std::string, std::string>>;

// Parses "a=1&b=2". Pairs that are malformed (a bad escape, a ";" in the key) are dropped,
// the rest are kept; empty segments are skipped.
QueryParams parseQuery(std::string_view query);

// The first value of `key`, or "" when absent.
std::string firstValue(const QueryParams& params, std::string_view key);

// Encodes as a form query with the keys in ascending order (values of one key keep their
// order).
std::string encodeQuery(QueryParams params);

// An absolute URL taken apart: scheme://authority/path?query#fragment.
struct ParsedURL {
  std::string scheme;
  std::string host;  // host[:port] as written
  std::string path;  // still escaped
  std::string rawQuery;
};

// Parses an absolute URL with an authority. Returns nullopt when the text is not one: no or a
// malformed scheme, control characters, a malformed host or port.
std::optional<ParsedURL> parseAbsoluteURL(std::string_view text);

}  // namespace orvex::auth
