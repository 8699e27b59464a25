// Environment variables as users give them: env files of KEY=VALUE lines (or the same text on
// standard input) and single KEY=VALUE flag values. Deploy, redeploy and secret import read
// them through these.
//
// The format, line by line: a carriage return before the line feed is dropped; a line holds at
// most 64 KiB with its line end; white space is trimmed from both ends; blank lines and lines
// starting with "#" are skipped, as are lines without "="; the key is what comes before the
// first "=", the value what follows, both trimmed; one pair of matching double or single quotes
// around the whole value is removed. Nothing else: no escapes, no expansion, no "export", no
// trailing comments.
#pragma once

#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "cli/command.h"
#include "sdk/records/services.h"
#include "sys/error.h"

namespace orvex::cmd {

// The pairs of the file at `path`, in file order (a key may occur more than once). Any kind of
// file is read, a pipe too (`--env-file <(decrypt …)`).
Result<std::vector<sdk::EnvVar>> parseEnvFile(const std::string& path);

// The pairs of `in`, read to its end; the stream stays open.
Result<std::vector<sdk::EnvVar>> parseEnvReader(std::istream& in);

// The variables of `command`'s repeatable --env-file and --env flags: files in order, then
// each --env KEY=VALUE taken as it is (values without "=" are dropped), a later key replacing
// an earlier one. No list when nothing was given, so requests leave the field out. A file that
// cannot be read ends the run with its error.
std::optional<std::vector<sdk::EnvVar>> collectEnvVars(const cli::Command& command);

}  // namespace orvex::cmd
