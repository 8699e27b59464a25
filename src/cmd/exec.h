// What `orvex exec` shares with its tests.
#pragma once

#include <cstdint>

namespace orvex::cmd {

// The process exit status for a remote command's exit code: 0 to 255 unchanged; any other
// code (negative, or too large for an exit status) is 1, never a truncation that could read
// as success (256 would become 0).
int exitStatusOf(std::int64_t remoteExitCode);

}  // namespace orvex::cmd
