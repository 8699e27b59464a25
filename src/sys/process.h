// Starting other programs: a package manager that the update command waits for (and the
// program it installed, to ask its version), and a browser that the login leaves running. Both go
// through one spawner, so they get the same standard streams and signal setup. Commands reach it
// through a ProcessRunner, which tests replace.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "sys/error.h"

namespace orvex::sys {

// Runs argv[0] (looked up in PATH) with the arguments that follow, as an argument vector
// (never through a shell), and waits until it ends. Its standard input is empty (/dev/null);
// its standard output and standard error are this program's own. Fails with a text naming
// the program when it cannot be started, ends with a status other than 0, or is ended by a
// signal.
Status runProgram(const std::vector<std::string>& argv);

// What a program prints on standard output; longer output fails.
constexpr std::size_t kMaxProgramOutputBytes = 64 * 1024;

// Runs argv as runProgram does, but returns what it printed on standard output (at most
// kMaxProgramOutputBytes); its standard error goes to /dev/null. Fails as runProgram does.
Result<std::string> programOutput(const std::vector<std::string>& argv);

// Starts argv[0] (looked up in PATH) with the given arguments in a process group of its own,
// standard streams on /dev/null, and reaps it in the background. Returns false when it could
// not be started.
bool spawnDetached(const std::vector<std::string>& argv);

// What commands start programs through.
class ProcessRunner {
 public:
  virtual ~ProcessRunner() = default;
  // As runProgram.
  virtual Status run(const std::vector<std::string>& argv) const = 0;
  // As programOutput.
  virtual Result<std::string> output(const std::vector<std::string>& argv) const = 0;
  // As spawnDetached.
  virtual bool start(const std::vector<std::string>& argv) const = 0;
};

// runProgram and spawnDetached.
const ProcessRunner& systemProcessRunner();

}  // namespace orvex::sys
