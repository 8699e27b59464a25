// Keys from a terminal in raw mode: the bytes it sends for typed text, control keys, cursor
// keys and bracketed paste, decoded one key at a time.
#pragma once

#include <cstddef>
#include <string>

namespace orvex::term {

enum class KeyKind {
  Text,
  Enter,
  Backspace,
  Delete,
  Up,
  Down,
  Left,
  Right,
  Home,
  End,
  Tab,
  Abort,       // Esc, Ctrl-C
  EndOfInput,  // Ctrl-D
  EraseLine,   // Ctrl-U
  EraseWord,   // Ctrl-W
  PasteStart,
  PasteEnd,
  Ignored,
  Closed,  // the terminal went away
};

struct Key {
  KeyKind kind;
  std::string text;  // one character, for Text
  friend bool operator==(const Key&, const Key&) = default;
};

// Decodes the bytes of a terminal in raw mode (or anything else readable) into keys. An Esc
// that no other byte follows within 100 ms is the Esc key; an escape sequence cut short there
// (or by the end of the input) is dropped whole, as is a malformed UTF-8 byte.
class KeyReader {
 public:
  explicit KeyReader(int fd) : fd_(fd) {}

  // The next key, waiting as long as it takes; Closed once the input has ended and every key
  // read before has been returned.
  Key next();

  // Whether another key is already waiting, so drawing can wait until a paste is through.
  bool hasMore();

 private:
  bool fill(int timeoutMs);
  bool ensure(std::size_t count);
  Key character();
  Key escape();
  static KeyKind cursorKey(char final);

  int fd_;
  std::string buffer_;
  bool closed_ = false;
};

}  // namespace orvex::term
