// Running another program to completion, as the update command runs a package manager.
#pragma once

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

}  // namespace orvex::sys
