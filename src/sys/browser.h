// Opening an address in the user's web browser.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "sys/process.h"

namespace orvex::sys {

// Reads an environment variable; empty when it is not set.
using VariableReader = std::function<std::string(const char* name)>;

// The process's own environment.
std::string processVariable(const char* name);

// Asks the operating system to open `url` in the default browser: macOS `open`; elsewhere the
// program named by $BROWSER (read through `getenv`) when set, else `xdg-open`. Starts it with
// `runner` without a shell and without waiting; any failure is ignored (callers print the
// address as well).
void openBrowser(const std::string& url, const VariableReader& getenv = processVariable,
                 const ProcessRunner& runner = systemProcessRunner());

// The argument vector openBrowser starts, for this platform. `getenv` reads the environment.
std::vector<std::string> browserCommand(const std::string& url, const VariableReader& getenv);

// The argument vector for a $BROWSER value: a path to an existing executable is used as is;
// otherwise the first ":"-separated entry is split at white space, its "%s" arguments are
// replaced by the address, and the address is appended when none had "%s".
std::vector<std::string> browserCommandFromVariable(const std::string& value,
                                                    const std::string& url);

}  // namespace orvex::sys
