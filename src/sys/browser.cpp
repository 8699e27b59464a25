#include "sys/browser.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <thread>

extern char** environ;

namespace orvex::sys {

std::vector<std::string> browserCommandFromVariable(const std::string& value,
                                                    const std::string& url) {
  if (value.find('/') != std::string::npos && ::access(value.c_str(), X_OK) == 0) {
    return {value, url};
  }
  std::string entry = value.substr(0, value.find(':'));
  std::vector<std::string> argv;
  std::string word;
  for (char c : entry + " ") {
    if (c == ' ' || c == '\t') {
      if (!word.empty()) argv.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (argv.empty()) return {};
  bool substituted = false;
  for (size_t i = 1; i < argv.size(); ++i) {
    for (size_t at = argv[i].find("%s"); at != std::string::npos; at = argv[i].find("%s", at)) {
      argv[i].replace(at, 2, url);
      at += url.size();
      substituted = true;
    }
  }
  if (!substituted) argv.push_back(url);
  return argv;
}

bool spawnDetached(const std::vector<std::string>& argv) {
  if (argv.empty() || argv[0].empty()) return false;
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // Its own process group keeps a Ctrl-C meant for us away from a browser it starts; default
  // signal handling and an empty mask keep our own signal setup out of the child.
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGTERM);
  sigaddset(&defaults, SIGQUIT);
  sigset_t emptyMask;
  sigemptyset(&emptyMask);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &emptyMask);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  pid_t pid = 0;
  int rc = ::posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (rc != 0) return false;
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

void openBrowser(const std::string& url) {
  spawnDetached(browserCommand(url, [](const char* name) { return std::getenv(name); }));
}

}  // namespace orvex::sys
