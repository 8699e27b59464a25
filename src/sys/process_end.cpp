#include "sys/process_end.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>

#if defined(__SANITIZE_ADDRESS__)
#define ORVEX_FREES_AT_EXIT 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVEX_FREES_AT_EXIT 1
#endif
#endif

namespace orvex::sys {

int endProcess(int status) {
  std::cout.flush();
  std::cerr.flush();
  std::clog.flush();
  std::fflush(nullptr);
#ifdef ORVEX_FREES_AT_EXIT
  return status;
#else
  _exit(status);
#endif
}

}  // namespace orvex::sys
