// Opening an address in the user's web browser.
#pragma once

#include <string>
#include <vector>

#include "sys/environment.h"
#include "sys/process.h"

namespace orvex::sys {

// Asks the operating system to open `url` in the default browser: macOS `open`; elsewhere the
// program named by $BROWSER (read through `variable`) when set, else `xdg-open`. Starts it with
// `runner` without a shell and without waiting; any failure is ignored (callers print the
// address as well).
void openBrowser(const std::string& url, const VariableReader& variable,
                 const ProcessRunner& runner);

// The argument vector openBrowser starts, for this platform. `variable` reads the environment.
std::vector<std::string> browserCommand(const std::string& url, const VariableReader& variable);

// The argument vector for a $BROWSER value: a path to an existing executable is used as is;
// otherwise the first ":"-separated entry is split at white space, its "%s" arguments are
// replaced by the address, and the address is appended when none had "%s".
std::vector<std::string> browserCommandFromVariable(const std::string& value,
                                                    const std::string& url);

}  // namespace orvex::sys
