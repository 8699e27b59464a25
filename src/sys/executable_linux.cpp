/*
 * Reads the program's path from the /proc link and resolves links with realpath, each into a
 * PATH_MAX stack buffer.
 */
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <array>

#include "sys/executable.h"

namespace orvex::sys {

std::optional<std::string> executablePath() {
  std::array<char, PATH_MAX> buffer{};
  ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (n <= 0) return std::nullopt;
  // readlink adds no terminating null, so the length must come from n.
  return std::string(buffer.data(), static_cast<size_t>(n));
}

std::optional<std::string> resolveSymlinks(const std::string& path) {
  std::array<char, PATH_MAX> buffer{};
  if (realpath(path.c_str(), buffer.data()) == nullptr) return std::nullopt;
  return std::string(buffer.data());
}

}  // namespace orvex::sys
