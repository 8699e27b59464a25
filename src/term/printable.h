// Which code points are printable: letters, marks, numbers, punctuation, symbols and U+0020
// SPACE, the only space. Quoting (%q) shows the others as escapes.
#pragma once

namespace orvex::term {

bool isPrintable(char32_t cp);

}  // namespace orvex::term
