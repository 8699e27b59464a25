#pragma once

#include <optional>
#include <string>

namespace orvex::sys {

// The running executable's path as the operating system reports it, made absolute; nothing
// when the system cannot tell.
std::optional<std::string> executablePath();

// The path with symbolic links resolved; nothing when that fails.
std::optional<std::string> resolveSymlinks(const std::string& path);

}  // namespace orvex::sys
