// Child processes for tests: run a program to completion with captured output, run one
// under a pseudo-terminal and type into it, or keep one running in the background (the
// emulator). Programs always get an argument vector, never a shell line, and a clean
// environment: PATH from the test process plus exactly what the test gives (in particular
// never the developer's HOME).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace orvex::testsupport {

using Env = std::map<std::string, std::string>;

// Every member has a default, so `ProcessOptions{{"prog", "arg"}}` is enough.
struct ProcessOptions {
  // argv[0] is the program: a path, or a name looked up on the test process's PATH.
  std::vector<std::string> argv{};
  // Variables on top of PATH. A PATH given here replaces the inherited one.
  Env env{};
  // Working directory; empty keeps the test's.
  std::string cwd{};
  // Text written to standard input, which is then closed. Absent: standard input is
  // /dev/null (reads end at once).
  std::optional<std::string> stdinText{};
  // A child still running after this long is killed (ProcessResult::timedOut).
  std::chrono::milliseconds timeout{60000};
};

struct ProcessResult {
  int exitCode = -1;  // the exit status; -1 when the child ended by a signal
  int signal = 0;     // the signal that ended it, or 0
  bool timedOut = false;
  std::string out;
  std::string err;
};

// The built orvex binary.
std::string orvexBinary();

// Options that run the orvex binary with the given arguments and environment.
ProcessOptions orvexCommand(std::vector<std::string> args, Env env = {});

// Runs a program to completion and captures standard output, standard error and the exit
// status. Throws std::runtime_error when the program cannot be started.
ProcessResult runProcess(const ProcessOptions& options);

// A program running under a pseudo-terminal (its standard input, output and error), for
// prompts and interactive forms. TERM defaults to xterm-256color unless the options set it.
// The destructor kills the program if it still runs.
class PtyProcess {
 public:
  explicit PtyProcess(const ProcessOptions& options, int rows = 24, int cols = 80);
  ~PtyProcess();
  PtyProcess(const PtyProcess&) = delete;
  PtyProcess& operator=(const PtyProcess&) = delete;

  // Types text (keystrokes, escape sequences such as "\x1b[B" for the down arrow, "\r"
  // for Enter, "\x03" for Ctrl-C, "\x04" for end of input).
  void write(std::string_view keys);

  // Reads output until everything read so far contains `text` after position `from`;
  // false when the timeout passes or the program closes the terminal first.
  bool waitFor(std::string_view text, std::chrono::milliseconds timeout = std::chrono::seconds(10),
               size_t from = 0);

  // Everything the program wrote so far, raw (escape sequences included) ...
  std::string output() const { return output_; }
  // ... and without escape sequences and carriage returns.
  std::string plainOutput() const;

  // Reads until the program ends and returns its exit status (-1 when it ended by a signal
  // or did not end within the timeout, in which case it is killed).
  int wait(std::chrono::milliseconds timeout = std::chrono::seconds(30));

  pid_t pid() const { return pid_; }

 private:
  // Reads what arrives within `timeout`; false at end of output.
  bool readSome(std::chrono::milliseconds timeout);
  // Reads whatever is available now, without waiting.
  void drainAvailable();

  pid_t pid_ = -1;
  int master_ = -1;
  bool eof_ = false;
  std::optional<int> status_;
  std::string output_;
};

// A program running in the background with standard input /dev/null. Its output is read
// continuously on a thread (so the program never blocks on a full pipe); the test takes
// standard output line by line. The destructor stops it (SIGTERM, then SIGKILL).
class BackgroundProcess {
 public:
  explicit BackgroundProcess(const ProcessOptions& options);
  ~BackgroundProcess();
  BackgroundProcess(const BackgroundProcess&) = delete;
  BackgroundProcess& operator=(const BackgroundProcess&) = delete;

  // The next line of standard output (without its line feed), or nothing when none
  // arrives within the timeout or the output ends.
  std::optional<std::string> readLine(std::chrono::milliseconds timeout);

  // Standard error so far.
  std::string errText() const;

  // Whether the program still runs.
  bool running();

  // Stops the program and waits for it; returns its exit status as ProcessResult does.
  int stop();

  pid_t pid() const { return pid_; }

 private:
  void readLoop(int outFd, int errFd);

  pid_t pid_ = -1;
  std::optional<int> status_;
  bool stopping_ = false;  // set by stop() to end the reader thread
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::string out_;
  size_t outPos_ = 0;
  std::string err_;
  bool ended_ = false;
  std::thread reader_;
};

}  // namespace orvex::testsupport
