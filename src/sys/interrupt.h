// Process-wide interrupt handling. Ctrl-C ends the program at once with exit status 130,
// after putting any terminal that was switched to raw mode back the way it was and printing
// an optional note (for example that a deployment goes on on the platform).
#pragma once

#include <termios.h>

#include <string>

namespace orvex::sys {

// Installs the SIGINT handler. Called once at start-up.
void installInterruptHandler();

// A terminal whose settings must be restored if the program is interrupted. Code that puts
// a terminal into raw mode registers the original settings here and clears them after
// restoring them itself. One terminal at a time.
void rememberTerminalState(int fd, const termios& original);
void forgetTerminalState();

// A line printed to standard error when an interrupt ends the program; empty for none.
// Set while a long wait runs, cleared after.
void setInterruptNote(const std::string& note);

}  // namespace orvex::sys
