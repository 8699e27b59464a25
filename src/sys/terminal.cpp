/*
 * Asks the kernel for a terminal's window size and returns its column count.
 */
#include "sys/terminal.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace orvex::sys {

int terminalColumns(int fd) {
  winsize size{};
  if (isatty(fd) != 1 || ioctl(fd, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

}  // namespace orvex::sys
