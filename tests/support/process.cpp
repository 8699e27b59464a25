/*
 * Forks and execs programs: prepare does the allocating work before the fork, and execChild does
 * the rest in the child. A close-on-exec pipe tells the parent, through startError, whether exec
 * worked; a failure becomes an exception. runProcess serves input and both outputs from one poll
 * loop, PtyProcess reads its terminal only while one of its methods runs, and BackgroundProcess
 * has a reader thread that shares its buffers with the caller under a mutex. An exit status can be
 * collected from the system just once, so both classes keep it in status_ and signal the pid only
 * while that is empty.
 */
#include "process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "build_paths.h"

namespace orvex::testsupport {
namespace {

using Clock = std::chrono::steady_clock;

// Everything a child needs, prepared before fork so that the child calls only
// async-signal-safe functions.
struct Launch {
  std::string program;
  std::vector<std::string> args;
  std::vector<std::string> envStrings;
  // Null-terminated pointers into the strings of `args` and, for `envp`, `envStrings`. Those
  // strings must not change afterwards, and a copied Launch would still point at the original's
  // strings.
  std::vector<char*> argv;
  std::vector<char*> envp;
  std::string cwd;
};

// A name with a slash is returned unchecked, so a missing file shows up only as the child's exec
// error. An empty PATH entry means the current directory: "/bin:" gives "/bin", then start equals
// the size, 5, and the empty rest becomes ".".
std::string findOnPath(const std::string& name, const std::string& path) {
  if (name.find('/') != std::string::npos) return name;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    std::string dir = path.substr(start, end - start);
    if (dir.empty()) dir = ".";
    std::string candidate = dir + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  throw std::runtime_error("cannot find program " + name + " on PATH");
}

// Later layers win: the inherited PATH, then `extra`, then options.env. The program is looked up
// on the resulting PATH, so a PATH in the options also decides which file is run.
Launch prepare(const ProcessOptions& options, const Env& extra = {}) {
  if (options.argv.empty()) throw std::runtime_error("no program to run");
  Env env;
  const char* path = std::getenv("PATH");
  env["PATH"] = path ? path : "/usr/local/bin:/usr/bin:/bin";
  for (const auto& [k, v] : extra) env[k] = v;
  for (const auto& [k, v] : options.env) env[k] = v;
  Launch l;
  l.program = findOnPath(options.argv[0], env["PATH"]);
  l.args = options.argv;
  for (const auto& [k, v] : env) l.envStrings.push_back(k + "=" + v);
  for (auto& a : l.args) l.argv.push_back(a.data());
  l.argv.push_back(nullptr);
  // Pointers are taken only once envStrings is complete; a push_back that reallocates would move
  // the strings and leave earlier pointers dangling.
  for (auto& e : l.envStrings) l.envp.push_back(e.data());
  l.envp.push_back(nullptr);
  l.cwd = options.cwd;
  return l;
}

// The disposition is process-wide and set once, even with concurrent callers. Writing to a pipe
// without a reader then fails with EPIPE instead of raising the signal.
void ignoreSigpipeOnce() {
  static const bool done = [] {
    signal(SIGPIPE, SIG_IGN);  // a child that exits early must not kill the test
    return true;
  }();
  (void)done;
}

// In the child after fork: default signal handling, the working directory, no inherited
// descriptors beyond 0-2 (and the exec-error pipe), then exec. Reports a failure to start
// through `errFd` as the errno value.
[[noreturn]] void execChild(const Launch& l, int errFd) {
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  // Ignored signals stay ignored across exec, so without this the program would inherit the
  // SIG_IGN that ignoreSigpipeOnce set. The blocked-signal mask is inherited too and is cleared
  // next.
  for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGQUIT, SIGCHLD, SIGHUP})
    sigaction(sig, &dfl, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  // Closes around errFd: for 7, first 3 to 6, then 8 and up. With errFd 3 the first range would be
  // empty, so it is skipped.
  if (errFd > 3) close_range(3, static_cast<unsigned>(errFd) - 1, 0);
  close_range(static_cast<unsigned>(errFd) + 1, ~0U, 0);
  int err = 0;
  if (!l.cwd.empty() && chdir(l.cwd.c_str()) != 0) {
    err = errno;
  } else {
    execve(l.program.c_str(), l.argv.data(), l.envp.data());
    err = errno;
  }
  ssize_t ignored = ::write(errFd, &err, sizeof err);
  (void)ignored;
  // _exit skips the exit handlers and the stdio buffers copied from the parent, which exit would
  // run and flush a second time.
  _exit(127);
}

// After fork, in the parent: the child's errno if it could not start, else 0.
int startError(int errRead) {
  // The read blocks until the child writes an errno or a successful exec closes its close-on-exec
  // end, which gives 0 bytes and so 0. The caller must have closed its own write end first, or the
  // read would never end.
  int err = 0;
  ssize_t n;
  do {
    n = read(errRead, &err, sizeof err);
  } while (n < 0 && errno == EINTR);
  close(errRead);
  return n == static_cast<ssize_t>(sizeof err) ? err : 0;
}

// Close-on-exec keeps these descriptors out of other programs the test starts. The copies that
// dup2 puts on 0 to 2 do not carry the flag, so the child's streams survive exec.
void makePipe(int fds[2]) {
  if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error(std::string("pipe: ") + strerror(errno));
}

// With WNOHANG, `done` is false while the child runs, and the returned status then means nothing.
// Once `done` is true the child is reaped and its pid may be reused, so it must not be signalled
// or waited for again.
int waitStatus(pid_t pid, int options, bool* done) {
  int status = 0;
  pid_t r;
  do {
    r = waitpid(pid, &status, options);
  } while (r < 0 && errno == EINTR);
  *done = r == pid;
  return status;
}

// An exit with status 3 gives 3 and 0; an end by SIGKILL gives -1 and 9. For any other status both
// outputs keep their values.
void decodeStatus(int status, int* exitCode, int* signalNumber) {
  if (WIFEXITED(status)) {
    *exitCode = WEXITSTATUS(status);
    *signalNumber = 0;
  } else if (WIFSIGNALED(status)) {
    *exitCode = -1;
    *signalNumber = WTERMSIG(status);
  }
}

int exitCodeOf(int status) {
  int code = -1;
  int sig = 0;
  decodeStatus(status, &code, &sig);
  return code;
}

// Never negative, because poll takes a negative timeout as "wait forever". Fractions are cut off,
// so 0.6 ms left counts as 0, which callers treat as expired.
long msLeft(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() < 0 ? 0 : left.count();
}

// Appends what one read gives; false at end of output.
bool drain(int fd, std::string& into) {
  char buf[65536];
  ssize_t n;
  do {
    n = read(fd, buf, sizeof buf);
  } while (n < 0 && errno == EINTR);
  if (n > 0) {
    into.append(buf, static_cast<size_t>(n));
    return true;
  }
  // An empty non-blocking descriptor, such as the terminal's, has not ended.
  if (n < 0 && errno == EAGAIN) return true;
  return false;  // end of output, or EIO from a terminal whose program ended
}

}  // namespace

std::string orvexBinary() {
  return kOrvexBinary;
}

ProcessOptions orvexCommand(std::vector<std::string> args, Env env) {
  ProcessOptions options;
  options.argv.push_back(orvexBinary());
  for (auto& a : args) options.argv.push_back(std::move(a));
  options.env = std::move(env);
  return options;
}

// Input and both outputs are served together: writing all the input first could deadlock with a
// child that is itself blocked on a full output pipe.
ProcessResult runProcess(const ProcessOptions& options) {
  ignoreSigpipeOnce();
  Launch l = prepare(options);
  int in[2], out[2], err[2], status[2];
  makePipe(out);
  makePipe(err);
  makePipe(status);
  bool feed = options.stdinText.has_value();
  if (feed) makePipe(in);

  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error(std::string("fork: ") + strerror(errno));
  if (pid == 0) {
    int stdinFd = feed ? in[0] : open("/dev/null", O_RDONLY);
    dup2(stdinFd, 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    execChild(l, status[1]);
  }
  // The parent's copies of the write ends must go: while one is open, startError and the output
  // reads would never see the end.
  close(out[1]);
  close(err[1]);
  close(status[1]);
  if (feed) close(in[0]);
  if (int e = startError(status[0]); e != 0) {
    close(out[0]);
    close(err[0]);
    if (feed) close(in[1]);
    // The child has already left through _exit; waiting only reaps it, so that no zombie stays
    // behind.
    bool done;
    waitStatus(pid, 0, &done);
    throw std::runtime_error("cannot run " + l.program + ": " + strerror(e));
  }

  ProcessResult result;
  std::string_view pending = feed ? std::string_view(*options.stdinText) : std::string_view();
  int inFd = feed ? in[1] : -1;
  // A blocking write of more than the pipe has room for would stall the loop and its timeout.
  if (inFd >= 0) fcntl(inFd, F_SETFL, O_NONBLOCK);
  // With empty text there is nothing to write, so closing at once lets the child see the end of
  // its input.
  if (inFd >= 0 && pending.empty()) {
    close(inFd);
    inFd = -1;
  }
  bool outOpen = true, errOpen = true;
  auto deadline = Clock::now() + options.timeout;
  while (outOpen || errOpen) {
    std::vector<pollfd> fds;
    if (outOpen) fds.push_back({out[0], POLLIN, 0});
    if (errOpen) fds.push_back({err[0], POLLIN, 0});
    if (inFd >= 0) fds.push_back({inFd, POLLOUT, 0});
    long left = msLeft(deadline);
    if (left == 0) {
      result.timedOut = true;
      kill(pid, SIGKILL);
      break;
    }
    int n = poll(fds.data(), fds.size(), static_cast<int>(left));
    if (n < 0 && errno == EINTR) continue;
    for (const auto& p : fds) {
      // Hang-ups and errors count as well as data: the read or write that follows is what
      // discovers that the other end is closed.
      if (p.revents == 0) continue;
      if (p.fd == inFd) {
        ssize_t w = ::write(inFd, pending.data(), pending.size());
        if (w > 0) pending.remove_prefix(static_cast<size_t>(w));
        // If the pipe takes 65536 of 100000 bytes, 34464 stay pending for a later round. A full
        // pipe or an interrupted call is simply tried again.
        if ((w < 0 && errno != EAGAIN && errno != EINTR) || pending.empty()) {
          close(inFd);  // all written, or the child closed its end
          inFd = -1;
        }
      } else if (p.fd == out[0]) {
        outOpen = drain(out[0], result.out);
      } else {
        errOpen = drain(err[0], result.err);
      }
    }
  }
  // Still open if the child closed both outputs before taking all its input, or on timeout; the
  // rest of the text is dropped.
  if (inFd >= 0) close(inFd);
  close(out[0]);
  close(err[0]);
  // The child may have closed its output and still run: wait for it within the timeout.
  bool done = false;
  int st = 0;
  // waitpid has no timeout, so the child is polled every 5 ms. After a timeout in the loop above,
  // this is also where the killed child is reaped.
  while (!done) {
    st = waitStatus(pid, WNOHANG, &done);
    if (done) break;
    if (msLeft(deadline) == 0) {
      result.timedOut = true;
      kill(pid, SIGKILL);
      st = waitStatus(pid, 0, &done);
      break;
    }
    usleep(5000);
  }
  decodeStatus(st, &result.exitCode, &result.signal);
  return result;
}

// ---------------------------------------------------------------- PtyProcess

PtyProcess::PtyProcess(const ProcessOptions& options, int rows, int cols) {
  ignoreSigpipeOnce();
  // TERM goes in as the `extra` layer, so a TERM in the options replaces it.
  Launch l = prepare(options, {{"TERM", "xterm-256color"}});
  int status[2];
  makePipe(status);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(cols);
  // The child gets the terminal as descriptors 0 to 2 and as its controlling terminal, so a typed
  // "\x03" can reach it as SIGINT.
  pid_ = forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ < 0) throw std::runtime_error(std::string("forkpty: ") + strerror(errno));
  if (pid_ == 0) execChild(l, status[1]);
  close(status[1]);
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  // Lets write() notice that the terminal is full and read output meanwhile, instead of blocking.
  fcntl(master_, F_SETFL, O_NONBLOCK);
  if (int e = startError(status[0]); e != 0) {
    // A constructor that throws gets no destructor call, so the child has to be reaped here.
    wait(std::chrono::seconds(5));
    throw std::runtime_error("cannot run " + l.program + ": " + strerror(e));
  }
}

PtyProcess::~PtyProcess() {
  // An empty status_ means the child is not yet reaped, so the pid is still its own.
  if (!status_ && pid_ > 0) {
    kill(pid_, SIGKILL);
    bool done;
    waitStatus(pid_, 0, &done);
  }
  if (master_ >= 0) close(master_);
}

void PtyProcess::write(std::string_view keys) {
  auto deadline = Clock::now() + std::chrono::seconds(5);
  while (!keys.empty()) {
    ssize_t w = ::write(master_, keys.data(), keys.size());
    if (w > 0) {
      keys.remove_prefix(static_cast<size_t>(w));
    } else if (w < 0 && (errno == EAGAIN || errno == EINTR)) {
      // The five seconds cover the whole text, but are checked only when the terminal takes
      // nothing.
      if (Clock::now() > deadline) throw std::runtime_error("the terminal does not take input");
      readSome(std::chrono::milliseconds(10));  // the program may need its output read first
    } else {
      throw std::runtime_error(std::string("writing to the terminal: ") + strerror(errno));
    }
  }
}

// Also returns true when nothing arrived, so callers need their own deadline.
bool PtyProcess::readSome(std::chrono::milliseconds timeout) {
  if (eof_) return false;
  pollfd p{master_, POLLIN, 0};
  int n = poll(&p, 1, static_cast<int>(timeout.count()));
  if (n <= 0) return true;
  if (!drain(master_, output_)) eof_ = true;
  return !eof_;
}

void PtyProcess::drainAvailable() {
  while (!eof_) {
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0) return;
    if (!drain(master_, output_)) eof_ = true;
  }
}

bool PtyProcess::waitFor(std::string_view text, std::chrono::milliseconds timeout, size_t from) {
  auto deadline = Clock::now() + timeout;
  while (true) {
    // Checked before the deadline, so text already read is found even with a zero timeout. The
    // search runs on raw output: a word with an escape sequence inside it does not match. Passing
    // the output size from before a keystroke as `from` skips older matches.
    if (output_.size() >= from && output_.find(text, from) != std::string::npos) return true;
    long left = msLeft(deadline);
    if (left == 0 || eof_) return false;
    readSome(std::chrono::milliseconds(std::min(left, 100L)));
  }
}

// "\x1b[1mHi\x1b[0m\r\n" becomes "Hi\n". Each branch leaves i on the last byte of its sequence and
// the loop's ++i steps past it. A lone escape at the very end is kept; a two-byte sequence of
// another kind is dropped.
std::string PtyProcess::plainOutput() const {
  std::string plain;
  const std::string& s = output_;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '\r') continue;
    if (c != '\x1b' || i + 1 >= s.size()) {
      plain += c;
      continue;
    }
    char kind = s[++i];
    if (kind == '[') {  // control sequence: parameters, then a final byte @ to ~
      while (i + 1 < s.size() && !(s[i + 1] >= '@' && s[i + 1] <= '~')) ++i;
      ++i;
    } else if (kind == ']') {  // operating system command, ended by BEL or ESC backslash
      while (i + 1 < s.size() && s[i + 1] != '\x07' && s[i + 1] != '\x1b') ++i;
      ++i;
      // For the two-byte ending, moves from the escape to the backslash, which would otherwise
      // show up as text.
      if (i < s.size() && s[i] == '\x1b') ++i;
    } else if (kind == '(' || kind == ')') {  // character set selection
      ++i;
    }
  }
  return plain;
}

int PtyProcess::wait(std::chrono::milliseconds timeout) {
  if (status_) return *status_;
  auto deadline = Clock::now() + timeout;
  while (true) {
    // Reading while waiting keeps the program from blocking on a full terminal and never ending.
    readSome(std::chrono::milliseconds(std::min(msLeft(deadline), 50L)));
    bool done;
    int st = waitStatus(pid_, WNOHANG, &done);
    if (done) {
      // Output written just before the end may still sit in the terminal, so it is collected
      // before returning.
      drainAvailable();
      status_ = exitCodeOf(st);
      return *status_;
    }
    if (msLeft(deadline) == 0) {
      kill(pid_, SIGKILL);
      waitStatus(pid_, 0, &done);
      status_ = -1;
      return -1;
    }
  }
}

// ---------------------------------------------------------------- BackgroundProcess

BackgroundProcess::BackgroundProcess(const ProcessOptions& options) {
  ignoreSigpipeOnce();
  Launch l = prepare(options);
  int out[2], err[2], status[2];
  makePipe(out);
  makePipe(err);
  makePipe(status);
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error(std::string("fork: ") + strerror(errno));
  // On Linux the death signal set here survives exec, but it follows the thread that forked: if
  // that thread ends, the program gets SIGTERM.
  if (pid_ == 0) {
#ifdef __linux__
    // A test process that crashes must not leave its background programs running.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
#endif
    dup2(open("/dev/null", O_RDONLY), 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    execChild(l, status[1]);
  }
  close(out[1]);
  close(err[1]);
  close(status[1]);
  if (int e = startError(status[0]); e != 0) {
    close(out[0]);
    close(err[0]);
    bool done;
    waitStatus(pid_, 0, &done);
    status_ = 127;
    throw std::runtime_error("cannot run " + l.program + ": " + strerror(e));
  }
  // Started last, when nothing further can throw. The thread now owns both read ends, and readLoop
  // closes them.
  reader_ = std::thread([this, o = out[0], e = err[0]] { readLoop(o, e); });
}

void BackgroundProcess::readLoop(int outFd, int errFd) {
  bool outOpen = true, errOpen = true;
  std::string chunk;
  while (outOpen || errOpen) {
    std::vector<pollfd> fds;
    if (outOpen) fds.push_back({outFd, POLLIN, 0});
    if (errOpen) fds.push_back({errFd, POLLIN, 0});
    // A short poll so that stop() ends the loop even if a grandchild keeps a pipe open.
    int n = poll(fds.data(), fds.size(), 100);
    if (n < 0 && errno != EINTR) break;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (stopping_) break;
    }
    for (const auto& p : fds) {
      if (p.revents == 0) continue;
      chunk.clear();
      // Read without the lock, so a caller of readLine or errText is held up only for the append.
      bool open = drain(p.fd, chunk);
      std::lock_guard<std::mutex> lock(mutex_);
      if (p.fd == outFd) {
        out_ += chunk;
        outOpen = open;
      } else {
        err_ += chunk;
        errOpen = open;
      }
    }
    changed_.notify_all();
  }
  close(outFd);
  close(errFd);
  {
    // Set under the lock, so readLine cannot miss the change between testing ended_ and starting
    // to wait.
    std::lock_guard<std::mutex> lock(mutex_);
    ended_ = true;
  }
  changed_.notify_all();
}

std::optional<std::string> BackgroundProcess::readLine(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  auto deadline = Clock::now() + timeout;
  while (true) {
    // out_ is never trimmed; outPos_ marks what was handed out. With "a\nb" the first call returns
    // "a" and sets outPos_ to 2; "b" is not returned until its line feed arrives, even if the
    // output ends. Lines are looked for before ended_, so those already received are still
    // delivered.
    size_t nl = out_.find('\n', outPos_);
    if (nl != std::string::npos) {
      std::string line = out_.substr(outPos_, nl - outPos_);
      outPos_ = nl + 1;
      return line;
    }
    if (ended_) return std::nullopt;
    if (changed_.wait_until(lock, deadline) == std::cv_status::timeout) return std::nullopt;
  }
}

std::string BackgroundProcess::errText() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return err_;
}

// Reaps the child when it has ended and keeps its status for stop(). status_ has no lock and the
// reader thread does not touch it, so running() and stop() belong on one thread.
bool BackgroundProcess::running() {
  if (status_) return false;
  bool done;
  int st = waitStatus(pid_, WNOHANG, &done);
  if (done) status_ = exitCodeOf(st);
  return !done;
}

int BackgroundProcess::stop() {
  if (!status_ && pid_ > 0) {
    kill(pid_, SIGTERM);
    auto deadline = Clock::now() + std::chrono::seconds(3);
    while (running() && Clock::now() < deadline) usleep(10000);
    // Still empty after three seconds means running() never saw the child end, so it is killed and
    // waited for without a limit.
    if (!status_) {
      kill(pid_, SIGKILL);
      bool done;
      status_ = exitCodeOf(waitStatus(pid_, 0, &done));
    }
  }
  {
    // The lock is released before the join, because readLoop needs it to see stopping_ and finish;
    // holding it would deadlock.
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  if (reader_.joinable()) reader_.join();
  return *status_;
}

BackgroundProcess::~BackgroundProcess() {
  // stop() also joins the reader; destroying a std::thread that is still joinable would terminate
  // the test process. After an earlier stop() this signals nothing.
  if (pid_ > 0) stop();
}

}  // namespace orvex::testsupport
