// Running a program to completion: arguments passed as they are, empty standard input, and a
// failure text for each way it can go wrong; and reading what one prints.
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

// What a program prints on standard output comes back whole; its standard error is dropped,
// and output past the limit or a failure fails, after the program has ended.
TEST(ProgramOutputTest, CapturesStandardOutputOnly) {
  const std::string big = std::to_string(kMaxProgramOutputBytes + 1);
  const struct {
    std::vector<std::string> argv;
    std::string output;   // on success
    std::string failure;  // "" for success
  } cases[] = {
      {{"sh", "-c", "echo 'orvex version 1.2.3'; echo noise >&2"}, "orvex version 1.2.3\n", ""},
      {{"sh", "-c", "printf '%s' \"$1\"", "sh", "a b;$(c)"}, "a b;$(c)", ""},
      {{"true"}, "", ""},
      {{"sh", "-c", "test \"$(readlink /proc/self/fd/0)\" = /dev/null && echo empty"},
       "empty\n",
       ""},
      // Exactly the limit is fine; one byte more is not, and the program is not left blocked.
      {{"head", "-c", std::to_string(kMaxProgramOutputBytes), "/dev/zero"},
       std::string(kMaxProgramOutputBytes, '\0'),
       ""},
      {{"head", "-c", big, "/dev/zero"}, "", "head printed more than 65536 bytes"},
      {{"sh", "-c", "echo partial; exit 3"}, "", "sh exited with status 3"},
      {{"orvex-no-such-program"}, "", "\"orvex-no-such-program\" was not found in PATH"},
      {{}, "", "no program to run"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argv.empty() ? "(empty)" : c.argv.back());
    Result<std::string> output = programOutput(c.argv);
    if (c.failure.empty()) {
      ASSERT_TRUE(output) << output.error().message();
      EXPECT_EQ(*output, c.output);
    } else {
      ASSERT_FALSE(output);
      EXPECT_EQ(output.error().message(), c.failure);
    }
  }
}

}  // namespace
}  // namespace orvex::sys
