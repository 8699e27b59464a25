// Running a program to completion: arguments passed as they are, empty standard input, and a
// failure text for each way it can go wrong.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sys/process.h"

namespace orvex::sys {
namespace {

TEST(RunProgramTest, OutcomesAndTheirTexts) {
  const struct {
    std::vector<std::string> argv;
    std::string failure;  // "" for success
  } cases[] = {
      {{"true"}, ""},
      // One argument stays one argument, whatever a shell would make of it.
      {{"sh", "-c", "test \"$1\" = 'a b;$(c) *'", "sh", "a b;$(c) *"}, ""},
      // Standard input is /dev/null, never the caller's.
      {{"sh", "-c", "test \"$(readlink /proc/self/fd/0)\" = /dev/null"}, ""},
      {{"false"}, "false exited with status 1"},
      {{"sh", "-c", "exit 7"}, "sh exited with status 7"},
      {{"sh", "-c", "kill -TERM $$"}, "sh was ended by signal 15"},
      {{"orvex-no-such-program"}, "\"orvex-no-such-program\" was not found in PATH"},
      {{}, "no program to run"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argv.empty() ? "(empty)" : c.argv.back());
    Status status = runProgram(c.argv);
    if (c.failure.empty()) {
      EXPECT_TRUE(status) << status.error().message();
    } else {
      ASSERT_FALSE(status);
      EXPECT_EQ(status.error().message(), c.failure);
    }
  }
}

}  // namespace
}  // namespace orvex::sys
