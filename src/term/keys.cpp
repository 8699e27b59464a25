/*
 * Turns a terminal's byte stream into one Key per call. next() waits for a first byte and sends it
 * to a control-key table, to character() for UTF-8 or to escape() for sequences; the last two use
 * ensure() to wait for the rest. fill() is the one place that reads, adding to buffer_, while the
 * decoders take bytes from its front. Once fill() sets closed_ it never reads again, but bytes
 * already buffered are still decoded.
 */
#include "term/keys.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "term/width.h"

namespace orvex::term {
namespace {

constexpr int kEscapeTimeoutMs = 100;  // a lone Esc is not followed by more within this time

}  // namespace

Key KeyReader::next() {
  while (buffer_.empty()) {
    // Looked at only with an empty buffer, so keys read before the end come out first.
    if (closed_) return {KeyKind::Closed, {}};
    fill(-1);
  }
  auto c = static_cast<unsigned char>(buffer_[0]);
  if (c == 0x1b) return escape();
  if (c >= 0x80) return character();
  buffer_.erase(0, 1);
  switch (c) {
    case '\r':
    case '\n':
      return {KeyKind::Enter, {}};
    case 0x7f:
    case 0x08:
      return {KeyKind::Backspace, {}};
    case 0x03:
      return {KeyKind::Abort, {}};
    case 0x04:
      return {KeyKind::EndOfInput, {}};
    case 0x01:
      return {KeyKind::Home, {}};
    case 0x05:
      return {KeyKind::End, {}};
    case 0x02:
      return {KeyKind::Left, {}};
    case 0x06:
      return {KeyKind::Right, {}};
    case 0x10:
      return {KeyKind::Up, {}};
    case 0x0e:
      return {KeyKind::Down, {}};
    case 0x15:
      return {KeyKind::EraseLine, {}};
    case 0x17:
      return {KeyKind::EraseWord, {}};
    case '\t':
      return {KeyKind::Tab, {}};
    default:
      break;
  }
  if (c < 0x20) return {KeyKind::Ignored, {}};
  return {KeyKind::Text, std::string(1, static_cast<char>(c))};
}

// Polls without waiting; bytes it reads stay in buffer_ for next().
bool KeyReader::hasMore() {
  return !buffer_.empty() || fill(0);
}

// Reads what is available within `timeoutMs` (-1: without limit). False when nothing came.
bool KeyReader::fill(int timeoutMs) {
  while (!closed_) {
    pollfd p{fd_, POLLIN, 0};
    int ready = poll(&p, 1, timeoutMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) return false;
    char chunk[4096];
    // A failed poll is treated like a failed read, so one test below decides between trying again
    // and closing.
    ssize_t n = ready < 0 ? -1 : ::read(fd_, chunk, sizeof chunk);
    if (n > 0) {
      buffer_.append(chunk, static_cast<std::size_t>(n));
      return true;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    closed_ = true;  // end of file, hang-up or error
  }
  return false;
}

// True once at least `count` bytes are buffered, waiting up to the escape timeout for each
// further chunk.
bool KeyReader::ensure(std::size_t count) {
  // The timeout starts afresh with each chunk, so a slow sequence may take longer than 100 ms in
  // total.
  while (buffer_.size() < count) {
    if (!fill(kEscapeTimeoutMs)) return false;
  }
  return true;
}

Key KeyReader::character() {
  auto lead = static_cast<unsigned char>(buffer_[0]);
  // The lead byte gives the expected length: 0xE2 is at least 0xE0 but below 0xF0, so 3.
  std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  ensure(length);
  std::size_t pos = 0;
  decodeUTF8(buffer_, pos);
  // Malformed: drop the byte. A continuation byte without its lead decodes as one byte too.
  if (pos != length || (lead >= 0x80 && lead < 0xC0)) {
    buffer_.erase(0, pos);
    return {KeyKind::Ignored, {}};
  }
  Key key{KeyKind::Text, buffer_.substr(0, length)};
  buffer_.erase(0, length);
  return key;
}

Key KeyReader::escape() {
  // With two Esc bytes only the first is taken; the second stays to start the next key.
  if (!ensure(2) || buffer_[1] == 0x1b) {  // Esc on its own
    buffer_.erase(0, 1);
    return {KeyKind::Abort, {}};
  }
  char kind = buffer_[1];
  if (kind == '[') {
    // Skips parameter bytes up to the final one: in Esc [ 1 ; 5 C, i stops at 5, params is "1;5"
    // and the final C gives Right, so modifiers are ignored.
    std::size_t i = 2;
    while (true) {
      if (!ensure(i + 1)) {  // cut short: drop it
        buffer_.clear();
        return {KeyKind::Ignored, {}};
      }
      auto b = static_cast<unsigned char>(buffer_[i]);
      if (b < 0x20 || b > 0x3f) break;
      ++i;
    }
    std::string params = buffer_.substr(2, i - 2);
    char final = buffer_[i];
    buffer_.erase(0, i + 1);
    if (final == '~') {
      std::string first = params.substr(0, params.find(';'));
      if (first == "1" || first == "7") return {KeyKind::Home, {}};
      if (first == "4" || first == "8") return {KeyKind::End, {}};
      if (first == "3") return {KeyKind::Delete, {}};
      if (first == "200") return {KeyKind::PasteStart, {}};
      if (first == "201") return {KeyKind::PasteEnd, {}};
      return {KeyKind::Ignored, {}};
    }
    return {cursorKey(final), {}};
  }
  if (kind == 'O') {
    if (!ensure(3)) {
      buffer_.clear();
      return {KeyKind::Ignored, {}};
    }
    char final = buffer_[2];
    buffer_.erase(0, 3);
    return {cursorKey(final), {}};
  }
  buffer_.erase(0, 2);  // Alt with a key
  return {KeyKind::Ignored, {}};
}

// Shared by the Esc [ and Esc O forms, whose letters mean the same; an unknown letter becomes
// Ignored, its sequence already taken from the buffer.
KeyKind KeyReader::cursorKey(char final) {
  switch (final) {
    case 'A':
      return KeyKind::Up;
    case 'B':
      return KeyKind::Down;
    case 'C':
      return KeyKind::Right;
    case 'D':
      return KeyKind::Left;
    case 'H':
      return KeyKind::Home;
    case 'F':
      return KeyKind::End;
    case 'Z':
      return KeyKind::Up;  // Shift-Tab
    default:
      return KeyKind::Ignored;
  }
}

}  // namespace orvex::term
