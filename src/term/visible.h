// Text from outside the program (the platform, other people, files) shown on a terminal with
// its control characters made visible, so it cannot move the cursor, clear the screen, set the
// window title, write the clipboard or otherwise act on the user's terminal.
#pragma once

#include <string>
#include <string_view>

namespace orvex::term {

// `text` with every C0 control but line feed and tab, DEL, every C1 control (U+0080–U+009F)
// and every byte that is not part of valid UTF-8 written as a visible escape: "\x1b" for a
// byte, "\u009b" for a C1 code point. With `keepColour`, complete SGR sequences
// (ESC [ digits and semicolons m) pass through unchanged so that coloured log lines stay
// coloured; every other sequence is still made visible.
std::string visibleControls(std::string_view text, bool keepColour = false);

// `text` as it may be written to a stream: made visible when the stream is a terminal,
// byte-exact otherwise (pipes, files, JSON consumers).
inline std::string forStream(std::string_view text, bool streamIsTerminal) {
  return streamIsTerminal ? visibleControls(text) : std::string(text);
}

}  // namespace orvex::term
