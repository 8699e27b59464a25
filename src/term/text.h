// Plain-text helpers shared by the layers that print.
#pragma once

#include <string>
#include <string_view>

namespace orvex::term {

// `text` without white space (space, tab, line feed, carriage return, vertical tab, form feed)
// at either end.
std::string_view trimSpace(std::string_view text);

// `text` with its ASCII letters in lower case; other bytes unchanged.
std::string lowerASCII(std::string_view text);

}  // namespace orvex::term
