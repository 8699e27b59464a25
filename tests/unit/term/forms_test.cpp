#include "term/forms.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "term/width.h"

namespace orvex::term {
namespace {

using namespace std::chrono_literals;

// A pseudo-terminal: the form runs on the slave side; the test types on the master side and
// collects everything the form draws.
class Pty {
 public:
  // Throws before the thread exists when openpty fails, so there is nothing to join or close. The
  // window size is fixed at 24 by 80, which keeps the drawing independent of the terminal the
  // tests run in.
  Pty() {
    winsize size{};
    size.ws_row = 24;
    size.ws_col = 80;
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
      throw std::runtime_error("openpty failed");
    }
    // Started in the constructor body, when all members are built: reader_ is declared before the
    // mutex and the buffer its thread uses, so starting it in an initializer would be too early.
    reader_ = std::thread([this] {
      char chunk[4096];
      ssize_t n;
      // Ends on 0 or on an error, since Linux reports a master whose slave side is closed as a
      // failed read. The lock is taken after the blocking read, so waiting for output holds up
      // nobody.
      while ((n = ::read(master_, chunk, sizeof chunk)) > 0) {
        std::lock_guard lock(mutex_);
        output_.append(chunk, static_cast<std::size_t>(n));
        changed_.notify_all();
      }
    });
  }
  // The order matters: closing the slave makes the blocked read return, the join then completes,
  // and after that no thread uses the master. Destroying reader_ while still joinable would
  // terminate the process.
  ~Pty() {
    ::close(slave_);  // the reader then sees the end of the terminal
    reader_.join();
    ::close(master_);
  }

  FormIO io() const { return FormIO{slave_, slave_}; }
  int slave() const { return slave_; }

  // ASSERT_EQ returns from the enclosing function, so this must return void, and a failed write
  // ends type() but not the calling test.
  void type(std::string_view bytes) const {
    ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // Waits until the visible text drawn since the last drawn() call (escape sequences left out)
  // contains `text`; with `raw`, until the bytes themselves contain it.
  bool waitFor(std::string_view text, bool raw = false) {
    std::unique_lock lock(mutex_);
    // The predicate is tested before the first wait too, so text that has already arrived counts
    // at once. After five seconds the result is whatever the predicate says then. seen_ stays put,
    // so a later call can match the same text again.
    return changed_.wait_for(lock, 5s, [&] {
      // The whole unread part is stripped afresh each time, so an escape sequence split between
      // two reads is still recognised once its rest arrives.
      std::string recent = output_.substr(seen_);
      return (raw ? recent : stripEscapes(recent)).find(text) != std::string::npos;
    });
  }
  // Everything drawn since the last call.
  std::string drawn() {
    std::lock_guard lock(mutex_);
    std::string out = output_.substr(seen_);
    // Moves the mark that waitFor searches from, so text drawn earlier can no longer satisfy a
    // later wait.
    seen_ = output_.size();
    return out;
  }

 private:
  int master_ = -1, slave_ = -1;
  std::thread reader_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string output_;
  std::size_t seen_ = 0;
};

termios settingsOf(int fd) {
  termios t{};
  tcgetattr(fd, &t);
  return t;
}

// Compares field by field, so padding inside the struct cannot cause a false difference. Line
// speeds are not compared.
void expectSameSettings(const termios& a, const termios& b) {
  EXPECT_EQ(a.c_iflag, b.c_iflag);
  EXPECT_EQ(a.c_oflag, b.c_oflag);
  EXPECT_EQ(a.c_cflag, b.c_cflag);
  EXPECT_EQ(a.c_lflag, b.c_lflag);
  EXPECT_EQ(std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc), 0);
}

// Each entry is the label shown, then the value returned. Tests wait for "Third" because it is the
// last label, so the ones above it should be on screen by then.
const std::vector<Choice> kChoices = {{"Log in with browser (recommended)", "browser"},
                                      {"Paste an API key", "apikey"},
                                      {"Third", "third"}};

// Bounds the wait for a form. The future of a std::async task blocks in its destructor until the
// task ends, so merely failing the test would hang here; aborting ends the run instead. An
// exception thrown by the form comes out of get().
template <typename T>
T resultOf(std::future<T>& future) {
  if (future.wait_for(5s) != std::future_status::ready) {
    ADD_FAILURE() << "the form did not end";
    std::abort();  // a form still reading would outlive the terminal
  }
  return future.get();
}

// Each case gets a fresh terminal. With positions counted from 0, two downs and an up go 0, 1, 2,
// 1 and pick "apikey"; "jjjj" goes 1, 2, 2, 2, without wrapping round to the top.
TEST(SelectOne, MovesAndPicksThenRestoresTerminal) {
  struct Case {
    const char* keys;
    const char* value;
  };
  const Case cases[] = {
      {"\r", "browser"},                   // the first choice starts highlighted
      {"\x1b[B\r", "apikey"},              // arrow down
      {"\x1bOB\x1bOB\x1b[A\r", "apikey"},  // application-mode arrows
      {"jjjj\r", "third"},                 // stops at the last choice
      {"jk\r", "browser"},
  };
  for (const auto& c : cases) {
    Pty pty;
    // Read before the task starts; any later, the form might already have changed the settings.
    termios before = settingsOf(pty.slave());
    auto future = std::async(std::launch::async, [&] {
      return selectOne(pty.io(), "How would you like to authenticate?", kChoices);
    });
    ASSERT_TRUE(pty.waitFor("Third")) << pty.drawn();
    pty.type(c.keys);
    FormResult<std::string> result = resultOf(future);
    ASSERT_TRUE(result.has_value()) << c.keys;
    EXPECT_EQ(*result, c.value) << c.keys;
    expectSameSettings(settingsOf(pty.slave()), before);
    // Searched raw, because stripEscapes would remove these very sequences. drawn() has not moved
    // the mark, so the search covers the session from its start. It waits because the reader may
    // lag behind the form's return.
    EXPECT_TRUE(pty.waitFor("\x1b[?25l", true));             // cursor hidden while choosing
    EXPECT_TRUE(pty.waitFor("\x1b[?2004l\x1b[?25h", true));  // shown again, paste mode off
  }
}

// The last argument, 1, highlights the second choice at the start, so Enter alone picks it. The \r
// in the expected text pins the end of the line right after the label.
TEST(SelectOne, SummaryLineNamesThePick) {
  Pty pty;
  auto future = std::async(std::launch::async, [&] {
    return selectOne(pty.io(), "How would you like to authenticate?", kChoices, 1);
  });
  ASSERT_TRUE(pty.waitFor("Third"));
  pty.type("\r");
  ASSERT_EQ(resultOf(future).value_or(""), "apikey");
  EXPECT_TRUE(pty.waitFor("How would you like to authenticate? Paste an API key\r"));
}

// ESC alone must abort although arrow keys begin with the same byte; the third input shows an
// arrow being taken as a key and Ctrl-C aborting after it. Three inputs times two forms make six
// runs.
TEST(Forms, EscAndCtrlCAbortAndRestoreTerminal) {
  for (const char* keys : {"\x1b", "\x03", "\x1b[B\x03"}) {
    for (bool chooser : {true, false}) {
      Pty pty;
      termios before = settingsOf(pty.slave());
      auto future = std::async(std::launch::async, [&] {
        return chooser ? selectOne(pty.io(), "Pick", kChoices)
                       : inputText(pty.io(), TextInput{"API key", "orx_live_...", {}, false});
      });
      ASSERT_TRUE(pty.waitFor(chooser ? "Third" : "orx_live_..."));
      pty.type(keys);
      FormResult<std::string> result = resultOf(future);
      ASSERT_FALSE(result.has_value());
      EXPECT_EQ(result.error(), FormError::Aborted);
      expectSameSettings(settingsOf(pty.slave()), before);
    }
  }
}

// rfind with position 0 tests the prefix alone. "ab" fails here and "orx_live_abc" passes; an
// empty Status means the value is accepted.
Status apiKeyRule(const std::string& value) {
  if (value.size() > 2 && value.rfind("orx", 0) == 0) return {};
  return fail("keys start with orx_live_ or orx_test_");
}

TEST(InputText, ShowsValidationErrorInlineAndKeepsAsking) {
  Pty pty;
  termios before = settingsOf(pty.slave());
  auto future = std::async(std::launch::async, [&] {
    return inputText(pty.io(), TextInput{"API key", "orx_live_...", apiKeyRule, false});
  });
  ASSERT_TRUE(pty.waitFor("orx_live_..."));
  pty.type("ab\r");
  ASSERT_TRUE(pty.waitFor("✕ keys start with orx_live_ or orx_test_"));
  EXPECT_EQ(future.wait_for(200ms), std::future_status::timeout);  // the form stays open

  // Erase, then paste a key with a trailing line break: the break inside the paste does not
  // submit, the Enter after it does.
  pty.drawn();
  // Two DEL bytes remove the two letters of "ab". ESC[200~ and ESC[201~ are the bracketed-paste
  // marks, which let the form tell the pasted line break from a typed Enter.
  pty.type("\x7f\x7f\x1b[200~orx_live_abc\n\x1b[201~");
  ASSERT_TRUE(pty.waitFor("orx_live_abc"));
  // The mark was moved just before this typing, so finding no message here means it was not drawn
  // again once the value changed.
  EXPECT_EQ(stripEscapes(pty.drawn()).find("keys start with"), std::string::npos);
  pty.type("\r");
  FormResult<std::string> result = resultOf(future);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(*result, "orx_live_abc");
  expectSameSettings(settingsOf(pty.slave()), before);
}

TEST(InputText, EditsByCharacterAndKeepsValueAsTyped) {
  Pty pty;
  auto future = std::async(std::launch::async, [&] {
    return inputText(pty.io(), TextInput{"Name", "", {}, false});
  });
  ASSERT_TRUE(pty.waitFor("Name"));
  // Cursor keys, insertion in the middle, a two-byte character removed whole by Backspace,
  // Ctrl-A and Delete, surrounding blanks kept.
  pty.type(" orx_tst\x1b[D\x1b[De\x1b[F_\xC3\xA9\x7fx \x01\x1b[3~");
  pty.type("\r");
  // Traced: two lefts put the cursor before "st", "e" gives " orx_test", End and "_é" extend it,
  // Backspace takes both bytes of "é", and "x " follows. Ctrl-A and Delete then drop the leading
  // blank, while the trailing one stays.
  EXPECT_EQ(resultOf(future).value_or("<aborted>"), "orx_test_x ");
}

TEST(InputText, CtrlUErasesTheLineBeforeTheCursorAndCtrlWTheWordBeforeIt) {
  Pty pty;
  auto future = std::async(std::launch::async, [&] {
    return inputText(pty.io(), TextInput{"Name", "", {}, false});
  });
  ASSERT_TRUE(pty.waitFor("Name"));
  // With the cursor moved left, Ctrl-U takes everything before it and keeps the rest; Ctrl-W
  // takes the blanks before the cursor and the word before them.
  pty.type("abc def\x1b[D\x1b[D\x15one two  \x17three ");
  pty.type("\r");
  EXPECT_EQ(resultOf(future).value_or("<aborted>"), "one three ef");
}

TEST(InputText, MaskHidesTheSecret) {
  Pty pty;
  auto future = std::async(std::launch::async, [&] {
    return inputText(pty.io(), TextInput{"API key", "", {}, true});
  });
  ASSERT_TRUE(pty.waitFor("API key"));
  pty.type("s3cr\xC3\xA9t\r");
  EXPECT_EQ(resultOf(future).value_or(""), "s3cr\xC3\xA9t");
  // The value has seven bytes but six characters, and one bullet stands for each character. This
  // wait must come before drawn(), which moves the mark.
  EXPECT_TRUE(pty.waitFor("API key ••••••"));
  std::string drawn = pty.drawn();
  EXPECT_EQ(drawn.find("s3cr"), std::string::npos);
}

TEST(Forms, CannotRunWithoutTerminal) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  FormIO io{fds[0], fds[1]};
  // Called directly, without a task, since the form must return at once on a pipe.
  EXPECT_EQ(selectOne(io, "Pick", kChoices).error(), FormError::NotATerminal);
  EXPECT_EQ(inputText(io, TextInput{"Key", "", {}, false}).error(), FormError::NotATerminal);
  ::close(fds[1]);
  char byte;
  // With the write end closed, an empty pipe reads as end of file; while it was open this read
  // would block.
  EXPECT_EQ(::read(fds[0], &byte, 1), 0);  // nothing was written
  ::close(fds[0]);
}

// The exception leaves inputText, is stored by std::async and is rethrown by get() in the test
// thread. The settings are compared afterwards, so they must have been restored while the
// exception passed through.
TEST(Forms, ExceptionInsideFormRestoresTerminal) {
  Pty pty;
  termios before = settingsOf(pty.slave());
  auto throwing = [](const std::string&) -> Status { throw std::runtime_error("boom"); };
  auto future = std::async(std::launch::async, [&] {
    return inputText(pty.io(), TextInput{"Key", "", throwing, false});
  });
  ASSERT_TRUE(pty.waitFor("Key"));
  pty.type("x\r");
  ASSERT_EQ(future.wait_for(5s), std::future_status::ready);
  EXPECT_THROW(future.get(), std::runtime_error);
  expectSameSettings(settingsOf(pty.slave()), before);
}

// Uses bare descriptors because Pty keeps its master open until the slave is closed, and here the
// master has to go first.
TEST(Forms, ClosedTerminalAborts) {
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  auto future = std::async(std::launch::async, [&] {
    return selectOne(FormIO{slave, slave}, "Pick", kChoices);
  });
  char chunk[4096];
  // Blocks until the form has written something, so the close hits a running form and not one yet
  // to start.
  ASSERT_GT(::read(master, chunk, sizeof chunk), 0);  // the form is drawn
  ::close(master);                                    // and its terminal goes away
  EXPECT_EQ(resultOf(future).error(), FormError::Aborted);
  ::close(slave);
}

}  // namespace
}  // namespace orvex::term
