// Text from outside the program (the platform, other people, files) shown on a terminal with
// its control characters made visible, so it cannot move the cursor, clear the screen, set the
// window title, write the clipboard or otherwise act on the user's terminal.
#pragma once

#include <string>
#include <string_view>

namespace orvex::term {

// `text` with every C0 control but line feed and tab, DEL, every C1 control (U+0080–U+009F),
// the bidirectional embeddings, overrides and isolates (U+202A–U+202E, U+2066–U+2069: they
// reorder what follows, so a name or address could show reversed) and every byte that is not
// part of valid UTF-8 written as a visible escape: "\x1b" for a byte, "\u009b" for a code
// point. With `keepColour`, complete SGR sequences
// (ESC [ digits and semicolons m) pass through unchanged so that coloured log lines stay
// coloured; every other sequence is still made visible.
std::string visibleControls(std::string_view text, bool keepColour = false);

// As visibleControls, with line feeds written "\n" too: for a value shown on one line (a
// table cell, a name, a slug, a setting), where a line break would break the layout or pass a
// second line off as the program's own.
std::string visibleLine(std::string_view text);

// `text` as it may be written to a stream: made visible when the stream is a terminal,
// byte-exact otherwise (pipes, files, JSON consumers).
inline std::string forStream(std::string_view text, bool streamIsTerminal) {
  return streamIsTerminal ? visibleControls(text) : std::string(text);
}
inline std::string lineForStream(std::string_view text, bool streamIsTerminal) {
  return streamIsTerminal ? visibleLine(text) : std::string(text);
}

}  // namespace orvex::term
