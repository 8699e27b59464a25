// Opening an address in the user's web browser.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace orvex::sys {

// Asks the operating system to open `url` in the default browser: macOS `open`; elsewhere the
// program named by $BROWSER when set, else `xdg-open`. Starts it without a shell and without
// waiting; any failure is ignored (callers print the address as well).
void openBrowser(const std::string& url);

// The argument vector openBrowser starts, for this platform. `getenv` reads the environment.
std::vector<std::string> browserCommand(const std::string& url,
                                        const std::function<const char*(const char*)>& getenv);

// The argument vector for a $BROWSER value: a path to an existing executable is used as is;
// otherwise the first ":"-separated entry is split at white space, its "%s" arguments are
// replaced by the address, and the address is appended when none had "%s".
std::vector<std::string> browserCommandFromVariable(const std::string& value,
                                                    const std::string& url);

// Starts argv[0] (looked up in PATH) with the given arguments in a process group of its own,
// standard streams on /dev/null and default signal handling, and reaps it in the background.
// Returns false when it could not be started.
bool spawnDetached(const std::vector<std::string>& argv);

}  // namespace orvex::sys
