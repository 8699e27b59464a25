// Interactive terminal forms: a single-choice list and a one-line text input. They read keys
// from a terminal in raw mode and draw on a terminal, redrawing in place. The terminal's
// settings are always put back when a form ends, however it ends (choice, abort, exception).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <tl/expected.hpp>

#include "sys/error.h"
#include "term/style.h"

namespace orvex::term {

// Why a form ended without a value.
enum class FormError {
  NotATerminal,  // the input is not a terminal, so the form cannot run
  Aborted,       // Esc, Ctrl-C, or the terminal closed
};

template <typename T>
using FormResult = tl::expected<T, FormError>;

// Where a form reads keys from and draws to. When `out` is not a terminal nothing is drawn
// while the form runs; only its closing summary line is written.
struct FormIO {
  int in = 0;
  int out = 1;
  Palette palette{};  // what the form draws with
  // Standard input, and standard output when it is a terminal, else standard error.
  static FormIO standard();
};

struct Choice {
  std::string label;
  std::string value;
};

// A list under `title`; the highlight starts on `initial` and moves with the arrow keys, j/k,
// Ctrl-P/Ctrl-N, Tab, Home/End. Enter picks the highlighted choice and returns its value;
// Esc or Ctrl-C abort. On success the form is replaced by one summary line (title and the
// label picked); on abort it is erased. Requires a non-empty `choices`.
FormResult<std::string> selectOne(const FormIO& io, std::string_view title,
                                  const std::vector<Choice>& choices, std::size_t initial = 0);

struct TextInput {
  std::string title;
  std::string placeholder;  // shown dimmed while the value is empty
  // Returns an error whose message is shown under the field; empty means any value is fine.
  std::function<Status(const std::string&)> validate;
  bool mask = false;  // echo "•" per character (secrets)
};

// A one-line input. Typed and pasted text is inserted at the cursor (control characters and
// line breaks inside a paste are dropped); Backspace, Delete, Left/Right, Home/End (Ctrl-A,
// Ctrl-E), Ctrl-U and Ctrl-W edit. Enter validates: a valid value is returned as typed, an
// invalid one shows the validation message and the form stays (the message follows the value
// as it is edited from then on). Esc or Ctrl-C, and Ctrl-D on an empty value, abort. Ends like
// selectOne.
FormResult<std::string> inputText(const FormIO& io, const TextInput& input);

// While it lives, the terminal `fd` does not echo what is typed (a secret read as a line);
// lines are still edited and ended by the terminal as usual. Nothing happens when `fd` is not
// a terminal. The settings come back when it ends, and through restoreTerminal on an
// interrupt.
class EchoOff {
 public:
  explicit EchoOff(int fd);
  ~EchoOff();
  EchoOff(const EchoOff&) = delete;
  EchoOff& operator=(const EchoOff&) = delete;
};

// Puts back the terminal settings of a form (or an EchoOff) that is running, if any.
// Async-signal-safe: for a handler that ends the process on a signal while a form may be open.
void restoreTerminal();

}  // namespace orvex::term
