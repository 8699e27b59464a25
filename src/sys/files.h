// File helpers: whole-file reads, atomic whole-file writes, directory creation and complete
// writes to a descriptor. Errors read like "open /path: Permission denied" and carry the errno
// value as their detail (`SystemErrno`).
#pragma once

#include <sys/stat.h>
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
// error, so reading never blocks or streams without end. `info`, when given, receives the
// status of the file that was actually read (its owner, for example), not of a name that may
// have been swapped since.
Result<std::string> readWholeFile(const std::string& path, struct stat* info = nullptr);

// What mode the file written by writeFileAtomic gets when it replaces an existing one.
enum class ExistingMode { Keep, Replace };

// What writeFileAtomic does with a symbolic link at its path: rewrite the file it points to,
// or refuse (the link stays; if one appears while the save runs, the rename replaces the link
// itself, so nothing is ever written through it).
enum class LinkAtPath { Follow, Refuse };

// Replaces the file at `path` with `content` in one step: the content goes into a file without
// a name where the system offers one (Linux), else into a temporary file that an interrupt
// removes; it is flushed to disk and then put in place of the target by a rename, so a failure
// or a kill leaves the old file whole. A temporary name, when one is needed at all, is
// `<dir>/.<name>.tmp-XXXXXX/<name>` (`.orvex.tmp-XXXXXX/.orvex` for a hidden name): a private
// folder holding a file of the target's own name, so an ignore rule for the name (such as
// `.orvex` in .gitignore) covers it too. What a save killed outright (kill -9) left of such a
// folder, the next save of the same file removes once no save uses it any more.
// The result has `newMode` when the target is new or `existing` is Replace, else the target's
// permissions. An existing target that is a directory or is not writable is refused. A
// symbolic link at `path` is kept and its target rewritten, unless `links` is Refuse.
Status writeFileAtomic(const std::string& path, std::string_view content, mode_t newMode,
                       ExistingMode existing = ExistingMode::Keep,
                       LinkAtPath links = LinkAtPath::Follow);

// Creates `dir` and any missing parents with `mode`; an existing directory is fine. Something
// else in the way (a file, a link loop, a link to nothing) is named in the error.
Status makeDirs(const std::string& dir, mode_t mode);

// Writes all of `content` to `fd`, going on after short writes and interruptions. False on
// the first failure, with errno set. Async-signal-safe, so a signal handler may use it.
bool writeAll(int fd, std::string_view content);

}  // namespace orvex::sys
