// Plain file helpers for tests that set up and inspect files by path.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace orvex::testsupport {

// Writes `content` to `path` (creating its folders) and gives it `mode`.
inline void writeTestFile(const std::string& path, const std::string& content, mode_t mode) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << content;
  std::filesystem::permissions(path, std::filesystem::perms(mode));
}

// The whole file at `path`; empty when it cannot be read.
inline std::string readTestFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace orvex::testsupport
