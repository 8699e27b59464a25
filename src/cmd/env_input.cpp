#include "cmd/env_input.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <map>

#include <fmt/format.h>

#include "cmd/fatal.h"
#include "config/config.h"
#include "sdk/records/services.h"

namespace orvex::cmd {
namespace {

// Longest line with its line feed.
constexpr size_t kMaxLine = 64 * 1024;

// Reads up to `size` bytes into `buffer`: the count, 0 at the end of input.
using ReadChunk = std::function<Result<size_t>(char* buffer, size_t size)>;

// Appends at most one pair. For example, `  A = "x=1" ` is trimmed, split at the first "=" into A
// and `"x=1"`, and stored as A with the value x=1.
void addLine(std::string_view line, std::vector<sdk::EnvVar>& vars) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  std::string trimmed = config::trimUnicodeSpace(line);
  if (trimmed.empty() || trimmed.front() == '#') return;
  size_t eq = trimmed.find('=');
  if (eq == std::string::npos) return;
  std::string key = config::trimUnicodeSpace(std::string_view(trimmed).substr(0, eq));
  std::string value = config::trimUnicodeSpace(std::string_view(trimmed).substr(eq + 1));
  // The size test keeps a lone quote character from counting as both the opening and the closing
  // one. A value of just two quotes becomes empty.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  vars.push_back({std::move(key), std::move(value)});
}

// `source` names the input in the error of an over-long line ("" for none).
Result<std::vector<sdk::EnvVar>> parseLines(const ReadChunk& read, std::string_view source) {
  std::vector<sdk::EnvVar> vars;
  // Lives across reads, so a line split between two chunks is put together before it is parsed.
  std::string line;
  int number = 1;
  char buffer[16 * 1024];
  for (;;) {
    Result<size_t> n = read(buffer, sizeof buffer);
    if (!n) return fail(n.error());
    if (*n == 0) break;
    std::string_view chunk(buffer, *n);
    while (!chunk.empty()) {
      size_t end = chunk.find('\n');
      // Without a line feed in the chunk, `end` is npos and the whole rest is taken. The limit
      // then works out so: 65535 bytes and a line feed pass, 65536 bytes pass only as an
      // unterminated last line, and 65537 fail at once.
      line.append(chunk.substr(0, end));
      // The line so far plus the line feed it still needs must fit.
      if (line.size() + 1 > kMaxLine && (end != std::string_view::npos || line.size() > kMaxLine))
        return fail(fmt::format("{}{}line {} is longer than 64 KiB", source,
                                source.empty() ? "" : ": ", number));
      if (end == std::string_view::npos) break;
      addLine(line, vars);
      line.clear();
      ++number;
      chunk.remove_prefix(end + 1);
    }
  }
  // Handles a last line without a line feed. If the input ended with one, `line` is empty here and
  // is skipped.
  addLine(line, vars);
  return vars;
}

}  // namespace

Result<std::vector<sdk::EnvVar>> parseEnvFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail(fmt::format("cannot read env file {}: {}", path, std::strerror(errno)));
  // A read error comes back as a value, with its errno text already formatted, so the descriptor
  // is closed below on failure too.
  Result<std::vector<sdk::EnvVar>> vars = parseLines(
      [&](char* buffer, size_t size) {
        for (;;) {
          ssize_t n = ::read(fd, buffer, size);
          if (n >= 0) return Result<size_t>(static_cast<size_t>(n));
          if (errno != EINTR)
            return Result<size_t>(
                fail(fmt::format("cannot read env file {}: {}", path, std::strerror(errno))));
        }
      },
      "env file " + path);
  ::close(fd);
  return vars;
}

Result<std::vector<sdk::EnvVar>> parseEnvReader(std::istream& in) {
  return parseLines(
      [&](char* buffer, size_t size) -> Result<size_t> {
        // At the end of input a short read sets the stream's fail bit though bytes arrived, so
        // only bad() counts as an error and gcount() tells how much to use.
        in.read(buffer, static_cast<std::streamsize>(size));
        if (in.bad()) return fail("cannot read input");
        return static_cast<size_t>(in.gcount());
      },
      "");
}

std::optional<std::vector<sdk::EnvVar>> collectEnvVars(const cli::Command& command) {
  std::map<std::string, std::string> merged;
  for (const std::string& path : command.getTextList("env-file")) {
    for (sdk::EnvVar& var : orFatal(parseEnvFile(path)))
      merged.insert_or_assign(var.Key.str(), var.Value.str());
  }
  for (const std::string& pair : command.getTextList("env")) {
    size_t eq = pair.find('=');
    if (eq == std::string::npos) continue;
    merged.insert_or_assign(pair.substr(0, eq), pair.substr(eq + 1));
  }
  if (merged.empty()) return std::nullopt;
  std::vector<sdk::EnvVar> vars;
  vars.reserve(merged.size());
  for (auto& [key, value] : merged) vars.push_back({key, value});
  return vars;
}

}  // namespace orvex::cmd
