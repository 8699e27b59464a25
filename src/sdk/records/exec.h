// The records of one area: A command run in a service. See sdk/records/record.h for how records map
// to JSON.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sdk/records/record.h"

namespace orvex::sdk {

// The outcome of one command run inside a service; a failing command is a non-zero exit code,
// not a failure of the call.
struct ExecResult {
  std::int64_t ExitCode = 0;
  sys::InlineString Stdout;
  sys::InlineString Stderr;
};
inline auto fieldsOf(const ExecResult&) {
  return std::tuple{
      field("exitCode", &ExecResult::ExitCode),
      field("stdout", &ExecResult::Stdout),
      field("stderr", &ExecResult::Stderr),
  };
}
ORVEX_SDK_JSON(ExecResult);

}  // namespace orvex::sdk
