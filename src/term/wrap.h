// Word wrapping of terminal text to a number of columns.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvex::term {

// `text` (one line) broken at spaces into lines of at most `width` columns of display width,
// escape sequences counting as zero. A word wider than `width` stands alone on its line,
// never cut. The spaces at a break are dropped. `width` <= 0: the text as one line.
std::vector<std::string> wrapWords(std::string_view text, int width);

}  // namespace orvex::term
