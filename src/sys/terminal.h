// Facts about the terminal a file descriptor refers to.
#pragma once

namespace orvex::sys {

// The terminal's width in columns, or 0 when `fd` is not a terminal or reports no size.
int terminalColumns(int fd);

}  // namespace orvex::sys
