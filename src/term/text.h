// Plain-text helpers shared by the layers that print.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvex::term {

// `text` without white space (space, tab, line feed, carriage return, vertical tab, form feed)
// at either end.
std::string_view trimASCIISpace(std::string_view text);

// `text` cut at each line feed, the line feeds left out: n line feeds give n + 1 lines, so ""
// is one empty line and a trailing line feed ends in an empty line. The views point into `text`.
std::vector<std::string_view> splitLines(std::string_view text);

// `text` with its ASCII letters in lower case; other bytes unchanged.
std::string lowerASCII(std::string_view text);

}  // namespace orvex::term
