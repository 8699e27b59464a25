#include "term/forms.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <optional>

#include <fmt/format.h>

#include "sys/files.h"
#include "term/style.h"
#include "term/width.h"

namespace orvex::term {
namespace {

// The settings of the terminal a running form has put in raw mode, kept where a signal
// handler can reach them (restoreTerminal).
termios gSavedSettings;
std::atomic<int> gRawFd{-1};
std::atomic<int> gDrawFd{-1};  // the terminal with bracketed paste on and maybe the cursor hidden

constexpr char kLeaveModes[] = "\x1b[?2004l\x1b[?25h";  // paste mode off, cursor shown
constexpr int kEscapeTimeoutMs = 100;  // a lone Esc is not followed by more within this time

// Raw mode on the input terminal for the lifetime of the object; restored on every path out.
class RawTerminal {
 public:
  RawTerminal(const FormIO& io, bool hideCursor) {
    termios settings{};
    if (tcgetattr(io.in, &settings) != 0) return;
    gSavedSettings = settings;
    // Keys arrive one by one, unechoed; Ctrl-C and Ctrl-Z arrive as bytes. Output processing
    // stays on, so "\n" still starts a new line.
    settings.c_iflag &=
        ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    settings.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    settings.c_cflag = (settings.c_cflag & ~static_cast<tcflag_t>(CSIZE | PARENB)) | CS8;
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
    if (tcsetattr(io.in, TCSANOW, &settings) != 0) return;
    gRawFd.store(io.in);
    active_ = true;
    if (isatty(io.out) == 1) {
      sys::writeAll(io.out, hideCursor ? "\x1b[?2004h\x1b[?25l" : "\x1b[?2004h");
      gDrawFd.store(io.out);
    }
  }
  ~RawTerminal() { restoreTerminal(); }
  RawTerminal(const RawTerminal&) = delete;
  RawTerminal& operator=(const RawTerminal&) = delete;

  bool active() const { return active_; }

 private:
  bool active_ = false;
};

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
};

// Decodes the bytes of a terminal in raw mode into keys.
class KeyReader {
 public:
  explicit KeyReader(int fd) : fd_(fd) {}

  // The next key, waiting as long as it takes.
  Key next() {
    while (buffer_.empty()) {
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

  // Whether another key is already waiting, so drawing can wait until a paste is through.
  bool hasMore() { return !buffer_.empty() || fill(0); }

 private:
  // Reads what is available within `timeoutMs` (-1: without limit). False when nothing came.
  bool fill(int timeoutMs) {
    while (!closed_) {
      pollfd p{fd_, POLLIN, 0};
      int ready = poll(&p, 1, timeoutMs);
      if (ready < 0 && errno == EINTR) continue;
      if (ready == 0) return false;
      char chunk[4096];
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
  bool ensure(std::size_t count) {
    while (buffer_.size() < count) {
      if (!fill(kEscapeTimeoutMs)) return false;
    }
    return true;
  }

  Key character() {
    auto lead = static_cast<unsigned char>(buffer_[0]);
    std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    ensure(length);
    std::size_t pos = 0;
    decodeUTF8(buffer_, pos);
    if (pos != length) {  // malformed: drop the byte
      buffer_.erase(0, pos);
      return {KeyKind::Ignored, {}};
    }
    Key key{KeyKind::Text, buffer_.substr(0, length)};
    buffer_.erase(0, length);
    return key;
  }

  Key escape() {
    if (!ensure(2) || buffer_[1] == 0x1b) {  // Esc on its own
      buffer_.erase(0, 1);
      return {KeyKind::Abort, {}};
    }
    char kind = buffer_[1];
    if (kind == '[') {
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

  static KeyKind cursorKey(char final) {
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

  int fd_;
  std::string buffer_;
  bool closed_ = false;
};

// The lines of a form on the output terminal, redrawn in place. On anything but a terminal
// it draws nothing until the summary.
class Screen {
 public:
  explicit Screen(int fd) : fd_(fd), live_(isatty(fd) == 1) {}

  // Replaces what is drawn with `lines` and puts the cursor at display column `column` of line
  // `line` (or, with line < 0, after the last line's text).
  void draw(const std::vector<std::string>& lines, int line = -1, int column = 0) {
    if (!live_) return;
    int columns = terminalColumns();
    std::string out = moveToTop() + "\x1b[J";
    std::vector<int> firstRow;
    int row = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (i > 0) out += "\r\n";
      out += lines[i];
      firstRow.push_back(row);
      row += std::max(1, (displayWidth(lines[i]) + columns - 1) / columns);
    }
    int lastRow = row - 1;
    cursorRow_ = lastRow;
    if (line >= 0 && static_cast<std::size_t>(line) < lines.size()) {
      int targetRow =
          std::min(firstRow[static_cast<std::size_t>(line)] + column / columns, lastRow);
      if (lastRow > targetRow) out += fmt::format("\x1b[{}A", lastRow - targetRow);
      out += '\r';
      if (column % columns > 0) out += fmt::format("\x1b[{}C", column % columns);
      cursorRow_ = targetRow;
    }
    sys::writeAll(fd_, out);
  }

  // Erases what was drawn, leaving the cursor where the form began.
  void erase() {
    if (!live_) return;
    sys::writeAll(fd_, moveToTop() + "\x1b[J");
    cursorRow_ = 0;
  }

  // Replaces the form by one finished line.
  void finish(std::string_view summary) {
    erase();
    sys::writeAll(fd_, std::string(summary) + (live_ ? "\r\n" : "\n"));
  }

 private:
  std::string moveToTop() const {
    return cursorRow_ > 0 ? fmt::format("\r\x1b[{}A", cursorRow_) : std::string("\r");
  }

  int terminalColumns() const {
    winsize size{};
    if (ioctl(fd_, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return 80;
  }

  int fd_;
  bool live_;
  int cursorRow_ = 0;  // rows between the form's first row and the cursor
};

std::size_t previousBoundary(const std::string& text, std::size_t pos) {
  if (pos == 0) return 0;
  do --pos;
  while (pos > 0 && isUTF8Continuation(text[pos]));
  return pos;
}

std::size_t nextBoundary(const std::string& text, std::size_t pos) {
  if (pos >= text.size()) return text.size();
  do ++pos;
  while (pos < text.size() && isUTF8Continuation(text[pos]));
  return pos;
}

std::string masked(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (!isUTF8Continuation(c)) out += "•";
  }
  return out;
}

}  // namespace

FormIO FormIO::standard() {
  return FormIO{STDIN_FILENO, isatty(STDOUT_FILENO) == 1 ? STDOUT_FILENO : STDERR_FILENO};
}

EchoOff::EchoOff(int fd) {
  termios settings{};
  if (tcgetattr(fd, &settings) != 0) return;
  gSavedSettings = settings;
  settings.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  if (tcsetattr(fd, TCSANOW, &settings) != 0) return;
  gRawFd.store(fd);
}

EchoOff::~EchoOff() {
  restoreTerminal();
}

void restoreTerminal() {
  int savedErrno = errno;
  int drawFd = gDrawFd.exchange(-1);
  if (drawFd >= 0) sys::writeAll(drawFd, std::string_view(kLeaveModes, sizeof kLeaveModes - 1));
  int rawFd = gRawFd.exchange(-1);
  if (rawFd >= 0) tcsetattr(rawFd, TCSANOW, &gSavedSettings);
  errno = savedErrno;
}

FormResult<std::string> selectOne(const FormIO& io, std::string_view title,
                                  const std::vector<Choice>& choices, std::size_t initial) {
  if (isatty(io.in) != 1) return tl::unexpected(FormError::NotATerminal);
  if (choices.empty()) return tl::unexpected(FormError::Aborted);
  RawTerminal raw(io, /*hideCursor=*/true);
  if (!raw.active()) return tl::unexpected(FormError::NotATerminal);

  Screen screen(io.out);
  KeyReader keys(io.in);
  std::size_t current = std::min(initial, choices.size() - 1);
  auto lines = [&] {
    std::vector<std::string> out{"  " + boldStyle(title)};
    for (std::size_t i = 0; i < choices.size(); ++i) {
      out.push_back(i == current ? "  " + accentStyle("▸ " + choices[i].label)
                                 : "    " + choices[i].label);
    }
    out.push_back("  " + dimStyle("↑/↓ move • enter select • esc cancel"));
    return out;
  };

  screen.draw(lines());
  while (true) {
    Key key = keys.next();
    switch (key.kind) {
      case KeyKind::Up:
        current = current == 0 ? 0 : current - 1;
        break;
      case KeyKind::Down:
      case KeyKind::Tab:
        current = std::min(current + 1, choices.size() - 1);
        break;
      case KeyKind::Home:
        current = 0;
        break;
      case KeyKind::End:
        current = choices.size() - 1;
        break;
      case KeyKind::Text:
        if (key.text == "k") current = current == 0 ? 0 : current - 1;
        if (key.text == "j") current = std::min(current + 1, choices.size() - 1);
        break;
      case KeyKind::Enter:
        screen.finish("  " + boldStyle(title) + " " + accentStyle(choices[current].label));
        return choices[current].value;
      case KeyKind::Abort:
      case KeyKind::Closed:
        screen.erase();
        return tl::unexpected(FormError::Aborted);
      default:
        break;
    }
    if (!keys.hasMore()) screen.draw(lines());
  }
}

FormResult<std::string> inputText(const FormIO& io, const TextInput& input) {
  if (isatty(io.in) != 1) return tl::unexpected(FormError::NotATerminal);
  RawTerminal raw(io, /*hideCursor=*/false);
  if (!raw.active()) return tl::unexpected(FormError::NotATerminal);

  Screen screen(io.out);
  KeyReader keys(io.in);
  std::string value;
  std::size_t cursor = 0;  // byte offset, always at a character boundary
  std::optional<std::string> error;
  bool validateAsTyped = false;  // after a refused Enter the message follows the edits
  bool pasting = false;
  const std::string prompt = "  " + accentStyle(">") + " ";

  auto shown = [&](std::string_view text) { return input.mask ? masked(text) : std::string(text); };
  auto check = [&]() -> bool {
    Status status = input.validate ? input.validate(value) : Status{};
    error = status ? std::nullopt : std::optional<std::string>(status.error().message());
    return !error;
  };
  auto draw = [&] {
    std::vector<std::string> lines{"  " + boldStyle(input.title)};
    lines.push_back(prompt + (value.empty() ? dimStyle(input.placeholder) : shown(value)));
    if (error) lines.push_back("  " + errorStyle("✕ " + *error));
    lines.push_back("  " + dimStyle("enter submit • esc cancel"));
    int column =
        displayWidth(prompt) + displayWidth(shown(std::string_view(value).substr(0, cursor)));
    screen.draw(lines, 1, column);
  };

  draw();
  while (true) {
    Key key = keys.next();
    bool edited = false;
    if (pasting && key.kind != KeyKind::Text && key.kind != KeyKind::PasteEnd &&
        key.kind != KeyKind::Closed) {
      continue;  // line breaks and control keys inside a paste are not commands
    }
    switch (key.kind) {
      case KeyKind::Text:
        value.insert(cursor, key.text);
        cursor += key.text.size();
        edited = true;
        break;
      case KeyKind::Backspace: {
        std::size_t start = previousBoundary(value, cursor);
        value.erase(start, cursor - start);
        edited = cursor != start;
        cursor = start;
        break;
      }
      case KeyKind::Delete: {
        std::size_t end = nextBoundary(value, cursor);
        edited = end != cursor;
        value.erase(cursor, end - cursor);
        break;
      }
      case KeyKind::EraseLine:
        edited = cursor > 0;
        value.erase(0, cursor);
        cursor = 0;
        break;
      case KeyKind::EraseWord: {
        std::size_t start = cursor;
        while (start > 0 && value[start - 1] == ' ') --start;
        while (start > 0 && value[start - 1] != ' ') --start;
        edited = start != cursor;
        value.erase(start, cursor - start);
        cursor = start;
        break;
      }
      case KeyKind::Left:
        cursor = previousBoundary(value, cursor);
        break;
      case KeyKind::Right:
        cursor = nextBoundary(value, cursor);
        break;
      case KeyKind::Home:
        cursor = 0;
        break;
      case KeyKind::End:
        cursor = value.size();
        break;
      case KeyKind::PasteStart:
        pasting = true;
        break;
      case KeyKind::PasteEnd:
        pasting = false;
        break;
      case KeyKind::Enter:
        if (check()) {
          screen.finish("  " + boldStyle(input.title) + " " + shown(value));
          return value;
        }
        validateAsTyped = true;
        break;
      case KeyKind::EndOfInput:
        if (!value.empty()) break;
        [[fallthrough]];
      case KeyKind::Abort:
      case KeyKind::Closed:
        screen.erase();
        return tl::unexpected(FormError::Aborted);
      default:
        break;
    }
    if (edited && validateAsTyped) check();
    if (!keys.hasMore()) draw();
  }
}

}  // namespace orvex::term
