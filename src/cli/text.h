// Text helpers of the command tree: quoting, name distance, lines. Commands quote names in
// their messages with `quote` too.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvex::cli::text {

// `s` in double quotes with escapes, exactly as %q (Go's strconv.Quote) writes it; text.cpp.
std::string quote(std::string_view s);

// Edit distance between two texts, ignoring ASCII case.
int levenshtein(std::string_view a, std::string_view b);

// `s` split on line feeds (a trailing line feed gives no extra empty line).
std::vector<std::string> lines(std::string_view s);

}  // namespace orvex::cli::text
