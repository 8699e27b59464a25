#include "sys/process_end.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>

namespace orvex::sys {

int endProcess(int status) {
  std::cout.flush();
  std::cerr.flush();
  std::clog.flush();
  std::fflush(nullptr);
  if constexpr (kEndsAtOnce) _exit(status);
  return status;
}

}  // namespace orvex::sys
