/*
 * Flushes all C output streams first, because _exit would discard their buffered text.
 */
#include "sys/process_end.h"

#include <unistd.h>

#include <cstdio>

namespace orvex::sys {

int endProcess(int status) {
  std::fflush(nullptr);
  if constexpr (kEndsAtOnce) _exit(status);
  return status;
}

}  // namespace orvex::sys
