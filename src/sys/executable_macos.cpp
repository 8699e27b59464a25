/*
 * Gets the program's path from dyld, makes a relative one absolute, and separately resolves links
 * with realpath.
 */
#include <limits.h>
#include <mach-o/dyld.h>
#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <vector>

#include "sys/executable.h"

namespace orvex::sys {

std::optional<std::string> executablePath() {
  uint32_t size = 0;
  // With size 0 this call only stores the needed length, which sizes the buffer.
  _NSGetExecutablePath(nullptr, &size);
  std::vector<char> buffer(size + 1);
  if (_NSGetExecutablePath(buffer.data(), &size) != 0) return std::nullopt;
  std::string path(buffer.data());
  if (path.empty()) return std::nullopt;
  // Relative paths count from the launch folder, so call before any chdir: "./bin/a" in "/w" gives
  // "/w/bin/a".
  if (path.front() != '/') {
    std::array<char, PATH_MAX> cwd{};
    if (getcwd(cwd.data(), cwd.size()) == nullptr) return std::nullopt;
    if (path.rfind("./", 0) == 0) path.erase(0, 2);
    path = std::string(cwd.data()) + "/" + path;
  }
  return path;
}

std::optional<std::string> resolveSymlinks(const std::string& path) {
  std::array<char, PATH_MAX> buffer{};
  if (realpath(path.c_str(), buffer.data()) == nullptr) return std::nullopt;
  return std::string(buffer.data());
}

}  // namespace orvex::sys
