// The process's environment variables.
#pragma once

#include <functional>
#include <string>

namespace orvex::sys {

// Reads an environment variable; empty when it is not set.
using VariableReader = std::function<std::string(const char* name)>;

// The process's own variable `name` (empty when it is not set): the program's one reader of
// its environment. Only what stands for the process as a whole calls it (`Execute`, as it
// builds the run's context, and the process-wide transport); everything below is handed a
// reader or a `config::Environment` and never reads the process's own.
std::string processVariable(const char* name);

// The process's variables as `posix_spawn` hands them to a child, which inherits them whole.
char** processEnvironment();

}  // namespace orvex::sys
