/*
 * Copies out one variable or exposes the live environment array.
 */
#include "sys/environment.h"

#include <cstdlib>

extern char** environ;

namespace orvex::sys {

std::string processVariable(const char* name) {
  const char* value = std::getenv(name);
  // A std::string must not be built from null.
  return value != nullptr ? value : "";
}

char** processEnvironment() {
  return environ;
}

}  // namespace orvex::sys
