// File helpers: whole-file reads, atomic whole-file writes, directory creation and complete
// writes to a descriptor. Errors read like "open /path: Permission denied" and carry the errno
// value as their detail (`SystemErrno`).
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

#include "sys/error.h"

namespace orvex::sys {

struct SystemErrno {
  int code = 0;
};

// "<op> <path>: <strerror(code)>", with SystemErrno{code} attached.
Error systemError(std::string_view op, const std::string& path, int code);

// True when `error` was caused by errno value `code`.
bool hasErrno(const Error& error, int code);

// The whole content of a regular file. Anything else (a directory, a pipe, a device) is an
// error, so reading never blocks or streams without end.
Result<std::string> readWholeFile(const std::string& path);

// Replaces the file at `path` with `content` in one step: the content goes into a temporary
// file beside the target, is flushed to disk, then renamed over the target; on any failure the
// temporary file is removed and the target is untouched. The result has the target's
// permissions when it exists, else `newMode`. An existing target that is a directory or is not
// writable is refused. A symbolic link at `path` is kept and its target rewritten.
Status writeFileAtomic(const std::string& path, std::string_view content, mode_t newMode);

// Creates `dir` and any missing parents with `mode`; an existing directory is fine.
Status makeDirs(const std::string& dir, mode_t mode);

// Writes all of `content` to `fd`, going on after short writes and interruptions. False on
// the first failure, with errno set. Async-signal-safe, so a signal handler may use it.
bool writeAll(int fd, std::string_view content);

}  // namespace orvex::sys
