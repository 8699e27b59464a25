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

#include "sys/environment.h"

namespace orvex::sys {
namespace {

// Starts argv without a shell; its standard input is /dev/null. Detached, it also gets
// /dev/null for its output and a process group of its own, which keeps a Ctrl-C meant for us
// away from it. Returns posix_spawnp's error code (0 on success).
int spawn(const std::vector<std::string>& argv, bool detached, pid_t& pid) {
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
  if (detached) {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_setpgroup(&attributes, 0);
    flags |= POSIX_SPAWN_SETPGROUP;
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

class SystemProcessRunner final : public ProcessRunner {
 public:
  Status run(const std::vector<std::string>& argv) const override { return runProgram(argv); }
  bool start(const std::vector<std::string>& argv) const override { return spawnDetached(argv); }
};

}  // namespace

Status runProgram(const std::vector<std::string>& argv) {
  if (argv.empty() || argv[0].empty()) return fail("no program to run");
  const std::string& name = argv[0];
  pid_t pid = 0;
  int rc = spawn(argv, false, pid);
  if (rc == ENOENT) return fail("\"" + name + "\" was not found in PATH");
  if (rc != 0) return fail("cannot start \"" + name + "\": " + std::strerror(rc));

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

bool spawnDetached(const std::vector<std::string>& argv) {
  if (argv.empty() || argv[0].empty()) return false;
  pid_t pid = 0;
  if (spawn(argv, true, pid) != 0) return false;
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
