// Process-wide interrupt handling. Ctrl-C (SIGINT), SIGTERM, SIGHUP and SIGQUIT end the
// program at once with exit status 128 + the signal's number (130 for Ctrl-C), after running a
// cleanup that puts any terminal in raw mode back the way it was and printing an optional note
// (for example that a deployment goes on on the platform).
#pragma once

#include <string>

namespace orvex::sys {

// Installs the handler for those signals. Called once at start-up.
void installInterruptHandler();

// A function the handler calls before exiting, such as one that takes a terminal out of raw
// mode. It must be async-signal-safe.
void setInterruptCleanup(void (*cleanup)());

// A line printed to standard error when an interrupt ends the program; empty for none.
// Set while a long wait runs, cleared after.
void setInterruptNote(const std::string& note);

// A temporary file (and the private folder holding it, empty for none) that the handler
// removes before exiting, so an interrupted save leaves no copy of a secret behind. Set just
// before the file gets its name, cleared once it is renamed or removed. One at a time.
void setInterruptRemoval(const std::string& file, const std::string& dir);
void clearInterruptRemoval();

}  // namespace orvex::sys
