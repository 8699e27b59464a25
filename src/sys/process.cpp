#include "sys/process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <thread>

#include <fmt/format.h>

#include "sys/environment.h"

namespace orvex::sys {
namespace {

// How the started program's output is connected.
enum class Output {
  Ours,      // this program's standard output and standard error
  Detached,  // /dev/null for both, and a process group of its own
  Captured,  // standard output to `captureFd`, standard error to /dev/null
};

// Starts argv without a shell; its standard input is /dev/null. Detached, it also gets
// /dev/null for its output and a process group of its own, which keeps a Ctrl-C meant for us
// away from it. Returns posix_spawnp's error code (0 on success).
int spawn(const std::vector<std::string>& argv, Output output, pid_t& pid, int captureFd = -1) {
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  // Nothing it reads can come from the user's terminal by surprise.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
  if (output == Output::Detached) {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_setpgroup(&attributes, 0);
    flags |= POSIX_SPAWN_SETPGROUP;
  } else if (output == Output::Captured) {
    posix_spawn_file_actions_adddup2(&actions, captureFd, STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  }
  // Default handling of the signals this program catches or ignores, and an empty mask, so
  // our own signal setup does not leak into it.
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int signal : {SIGINT, SIGPIPE, SIGTERM, SIGQUIT, SIGHUP}) sigaddset(&defaults, signal);
  sigset_t emptyMask;
  sigemptyset(&emptyMask);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &emptyMask);
  posix_spawnattr_setflags(&attributes, flags);

  int rc = ::posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), processEnvironment());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return rc;
}

// Waits for the program started as `name`; fails unless it exited with status 0.
Status waitFor(pid_t pid, const std::string& name) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return fail("waiting for \"" + name + "\": " + std::strerror(errno));
  }
  if (WIFEXITED(status)) {
    if (WEXITSTATUS(status) == 0) return {};
    return fail(name + " exited with status " + std::to_string(WEXITSTATUS(status)));
  }
  if (WIFSIGNALED(status)) {
    return fail(name + " was ended by signal " + std::to_string(WTERMSIG(status)));
  }
  return fail(name + " ended abnormally");
}

tl::unexpected<Error> spawnError(int rc, const std::string& name) {
  if (rc == ENOENT) return fail("\"" + name + "\" was not found in PATH");
  return fail("cannot start \"" + name + "\": " + std::strerror(rc));
}

class SystemProcessRunner final : public ProcessRunner {
 public:
  Status run(const std::vector<std::string>& argv) const override { return runProgram(argv); }
  Result<std::string> output(const std::vector<std::string>& argv) const override {
    return programOutput(argv);
  }
  bool start(const std::vector<std::string>& argv) const override { return spawnDetached(argv); }
};

}  // namespace

Status runProgram(const std::vector<std::string>& argv) {
  if (argv.empty() || argv[0].empty()) return fail("no program to run");
  pid_t pid = 0;
  if (int rc = spawn(argv, Output::Ours, pid); rc != 0) return spawnError(rc, argv[0]);
  return waitFor(pid, argv[0]);
}

Result<std::string> programOutput(const std::vector<std::string>& argv) {
  if (argv.empty() || argv[0].empty()) return fail("no program to run");
  const std::string& name = argv[0];
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return fail(std::string("pipe: ") + std::strerror(errno));
  // Neither end leaks into programs started meanwhile (macOS has no pipe2); the child gets the
  // write end through its dup2 onto standard output.
  for (int fd : pipeFds) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  pid_t pid = 0;
  int rc = spawn(argv, Output::Captured, pid, pipeFds[1]);
  ::close(pipeFds[1]);
  if (rc != 0) {
    ::close(pipeFds[0]);
    return spawnError(rc, name);
  }
  // Read to the end even past the limit, so that the program never blocks on a full pipe.
  std::string output;
  bool tooMuch = false;
  char buffer[4096];
  for (;;) {
    ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if (output.size() + static_cast<std::size_t>(n) > kMaxProgramOutputBytes) tooMuch = true;
    if (!tooMuch) output.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(pipeFds[0]);
  if (Status ended = waitFor(pid, name); !ended) return fail(ended.error());
  if (tooMuch)
    return fail(fmt::format("{} printed more than {} bytes", name, kMaxProgramOutputBytes));
  return output;
}

bool spawnDetached(const std::vector<std::string>& argv) {
  if (argv.empty() || argv[0].empty()) return false;
  pid_t pid = 0;
  if (spawn(argv, Output::Detached, pid) != 0) return false;
  try {
    std::thread([pid] {
      int status = 0;
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  } catch (const std::system_error&) {
    // Nobody to reap it: it stays a zombie until this short-lived process ends.
  }
  return true;
}

const ProcessRunner& systemProcessRunner() {
  static const SystemProcessRunner runner;
  return runner;
}

}  // namespace orvex::sys
