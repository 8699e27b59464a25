/*
 * Runs a list picker and a one-line editor on a terminal in raw mode. Each form builds a
 * RawTerminal, then loops: KeyReader yields a key, a switch changes local state, and Screen
 * repaints once no more input waits. The saved settings and two descriptors are shared by
 * RawTerminal, EchoOff and restoreTerminal, so two of these objects must not overlap: the second
 * would save the first one's changed settings as the originals. A descriptor is stored after its
 * change is made and taken back by exchange, so a second restore does nothing.
 */
#include "term/forms.h"

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <optional>

#include <fmt/format.h>

#include "sys/files.h"
#include "term/keys.h"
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

// Raw mode on the input terminal for the lifetime of the object; restored on every path out.
class RawTerminal {
 public:
  // Leaves active_ false when the settings cannot be read or changed; the forms check this before
  // drawing.
  RawTerminal(const FormIO& io, bool hideCursor) {
    termios settings{};
    if (tcgetattr(io.in, &settings) != 0) return;
    gSavedSettings = settings;
    // Keys arrive one by one, unechoed; Ctrl-C and Ctrl-Z arrive as bytes. Output processing
    // stays on, so "\n" still starts a new line.
    settings.c_iflag &=
        ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    settings.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    // CSIZE is a field of several bits, so it is cleared before CS8 is set; all eight bits are
    // needed for UTF-8.
    settings.c_cflag = (settings.c_cflag & ~static_cast<tcflag_t>(CSIZE | PARENB)) | CS8;
    // A read waits for one byte and has no timer; telling Esc from a sequence is left to
    // KeyReader's poll.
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
    // moveToTop relies on the cursorRow_ of the previous draw, so it must run before the update
    // below. Clearing to the end of the screen removes rows the new form no longer has.
    std::string out = moveToTop() + "\x1b[J";
    std::vector<int> firstRow;
    int row = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (i > 0) out += "\r\n";
      out += lines[i];
      firstRow.push_back(row);
      // Rows taken once the line wraps, rounded up: at 80 columns, width 81 gives (81 + 79) / 80 =
      // 2. An empty line gives 0 and still takes one row.
      row += std::max(1, (displayWidth(lines[i]) + columns - 1) / columns);
    }
    int lastRow = row - 1;
    cursorRow_ = lastRow;
    if (line >= 0 && static_cast<std::size_t>(line) < lines.size()) {
      // A column beyond the width falls on a wrapped row: at 80 columns, column 85 is one row
      // down, at column 5.
      int targetRow =
          std::min(firstRow[static_cast<std::size_t>(line)] + column / columns, lastRow);
      if (lastRow > targetRow) out += fmt::format("\x1b[{}A", lastRow - targetRow);
      out += '\r';
      // Skipped for 0, since terminals take a count of 0 as 1; the upward moves are guarded for
      // the same reason.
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

  // Asked at each draw, so a resized window is measured anew. The fallback also keeps the divisor
  // in draw from being 0.
  int terminalColumns() const {
    winsize size{};
    if (ioctl(fd_, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return 80;
  }

  int fd_;
  bool live_;
  int cursorRow_ = 0;  // rows between the form's first row and the cursor
};

// Steps back over continuation bytes to a character's first byte: from 2 in a two-byte "é" it
// passes 1 and returns 0.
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

// Clears only ECHO, so the terminal still gathers whole lines. gDrawFd is untouched, so restoring
// writes no mode codes.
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

// errno is kept because a signal handler may interrupt code about to read it. Each exchange hands
// the descriptor to one caller, so a destructor running after the handler finds -1.
void restoreTerminal() {
  int savedErrno = errno;
  int drawFd = gDrawFd.exchange(-1);
  if (drawFd >= 0) sys::writeAll(drawFd, std::string_view(kLeaveModes, sizeof kLeaveModes - 1));
  int rawFd = gRawFd.exchange(-1);
  if (rawFd >= 0) tcsetattr(rawFd, TCSANOW, &gSavedSettings);
  errno = savedErrno;
}

// raw is declared before screen and keys and so outlives them; the summary or the erasing is
// written first, then the settings come back.
FormResult<std::string> selectOne(const FormIO& io, std::string_view title,
                                  const std::vector<Choice>& choices, std::size_t initial) {
  if (isatty(io.in) != 1) return tl::unexpected(FormError::NotATerminal);
  // Checked before size() - 1 is used below, which would wrap round on an empty list.
  if (choices.empty()) return tl::unexpected(FormError::Aborted);
  RawTerminal raw(io, /*hideCursor=*/true);
  if (!raw.active()) return tl::unexpected(FormError::NotATerminal);

  Screen screen(io.out);
  KeyReader keys(io.in);
  std::size_t current = std::min(initial, choices.size() - 1);
  auto lines = [&] {
    std::vector<std::string> out{"  " + io.palette.bold(title)};
    for (std::size_t i = 0; i < choices.size(); ++i) {
      out.push_back(i == current ? "  " + io.palette.accent("▸ " + choices[i].label)
                                 : "    " + choices[i].label);
    }
    out.push_back("  " + io.palette.dim("↑/↓ move • enter select • esc cancel"));
    return out;
  };

  screen.draw(lines());
  while (true) {
    Key key = keys.next();
    switch (key.kind) {
      case KeyKind::Up:
        // The index is unsigned, so it is held at 0 instead of wrapping; the list does not cycle.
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
        screen.finish("  " + io.palette.bold(title) + " " +
                      io.palette.accent(choices[current].label));
        return choices[current].value;
      case KeyKind::Abort:
      case KeyKind::Closed:
        screen.erase();
        return tl::unexpected(FormError::Aborted);
      default:
        break;
    }
    // A burst of keys is applied in full before one repaint.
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
  const std::string prompt = "  " + io.palette.accent(">") + " ";

  auto shown = [&](std::string_view text) { return input.mask ? masked(text) : std::string(text); };
  // Sets or clears the message as well as giving the verdict, so a corrected value loses its old
  // error.
  auto check = [&]() -> bool {
    Status status = input.validate ? input.validate(value) : Status{};
    error = status ? std::nullopt : std::optional<std::string>(status.error().message());
    return !error;
  };
  auto draw = [&] {
    std::vector<std::string> lines{"  " + io.palette.bold(input.title)};
    lines.push_back(prompt + (value.empty() ? io.palette.dim(input.placeholder) : shown(value)));
    if (error) lines.push_back("  " + io.palette.error("✕ " + *error));
    lines.push_back("  " + io.palette.dim("enter submit • esc cancel"));
    // Measured on the text as shown, masked or not: the prompt takes 4 columns, so a cursor after
    // "hé" is at 6 though its byte offset is 3.
    int column =
        displayWidth(prompt) + displayWidth(shown(std::string_view(value).substr(0, cursor)));
    screen.draw(lines, 1, column);
  };

  draw();
  while (true) {
    Key key = keys.next();
    bool edited = false;
    // Closed must get through: next() would keep returning it, and skipping it would loop for
    // ever.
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
        // Spaces before the cursor go first, then the word: "foo bar  " becomes "foo ". Bytes of a
        // multi-byte character never equal a space, so none is split.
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
          screen.finish("  " + io.palette.bold(input.title) + " " + shown(value));
          return value;
        }
        validateAsTyped = true;
        break;
      case KeyKind::EndOfInput:
        // Text already typed is protected from a stray Ctrl-D; an empty value falls through to the
        // abort.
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
