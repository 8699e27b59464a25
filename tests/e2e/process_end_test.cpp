// How the program ends: once its output is flushed, at once, without running the exit
// handlers and destructors of its libraries, on every path; and nothing it wrote is lost on
// the way, whether standard output is a slowly read pipe or a file.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/build_paths.h"
#include "support/emulator.h"
#include "support/process.h"
#include "sys/process_end.h"

namespace orvex::testsupport {
namespace {

class ProcessEndTest : public EmulatorTest {};

TEST_F(ProcessEndTest, NoExitHandlersRunOnAnyPath) {
  if (!sys::kEndsAtOnce) GTEST_SKIP() << "sanitizer builds end through exit for the leak check";
  struct Case {
    std::vector<std::string> args;
    int status;
  };
  const Case cases[] = {
      {{"--version"}, 0},
      {{"project", "-w", "demo"}, 0},
      {{"project", "--no-such-flag"}, 1},                              // usage error
      {{"service", "nope", "-w", "demo", "--project", "backend"}, 1},  // a failure
      {{"whoami", "--api-url", "http://127.0.0.1:1/graphql"}, 1},      // no server there
      {{"exec", "api", "-w", "demo", "--project", "backend", "--", "exit", "7"}, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    ProcessResult r = runOrvex(c.args, {{"LD_PRELOAD", kExitProbe}});
    EXPECT_EQ(r.exitCode, c.status) << r.err;
    EXPECT_EQ(r.err.find("exit handlers ran"), std::string::npos) << r.err;
    EXPECT_FALSE(r.out.empty() && r.err.empty());  // whatever it said is there
  }
  // The probe itself works: a program that returns from main runs them.
  ProcessResult probe = runProcess({{"true"}, {{"LD_PRELOAD", kExitProbe}}});
  EXPECT_EQ(probe.err, "exit handlers ran\n");
}

// Starts the program of `options` with standard output on `fd`; returns its process id.
pid_t spawnWithOutput(const ProcessOptions& options, int fd) {
  std::vector<std::string> env = {"PATH=" + std::string(getenv("PATH"))};
  for (const auto& [k, v] : options.env) env.push_back(k + "=" + v);
  std::vector<char*> argv, envp;
  for (const std::string& a : options.argv) argv.push_back(const_cast<char*>(a.c_str()));
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  argv.push_back(nullptr);
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fd, STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  pid_t pid = -1;
  int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) throw std::runtime_error("cannot start " + options.argv[0]);
  return pid;
}

int exitStatusOf(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(ProcessEndTest, ALargeListingIsWholeThroughASlowPipeAndInAFile) {
  constexpr int kCount = 5000;  // some 700 KB of JSON, far more than any pipe holds
  std::ostringstream projects;
  for (int i = 1; i <= kCount; ++i) {
    projects << (i > 1 ? "," : "") << R"({"id": "prj_)" << i << R"(", "name": "Project )" << i
             << R"(", "slug": "project-)" << i << "\"}";
  }
  emulator().reset(sys::Json::parse(R"({
    "users": [{"id": "u1", "username": "u", "email": "u@x.test", "apiKeys": ["orx_test_u1"],
               "defaultWorkspace": "w"}],
    "workspaces": [{"slug": "w", "name": "W", "members": [{"user": "u1", "role": "owner"}],
                    "projects": [)" +
                                    projects.str() + "]}]}"));
  ProcessOptions options = orvexCommand({"project", "--json", "-w", "w"}, orvexEnv());
  options.env["ORVEX_API_KEY"] = "orx_test_u1";

  // A reader that takes its time: orvex blocks on the full pipe again and again.
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  pid_t pid = spawnWithOutput(options, pipeFds[1]);
  close(pipeFds[1]);
  std::string piped;
  char buffer[4096];
  for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) {
    piped.append(buffer, static_cast<size_t>(n));
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  close(pipeFds[0]);
  ASSERT_EQ(exitStatusOf(pid), 0);

  TempDir dir;
  std::string path = dir.str() + "/out.json";
  int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(file, 0);
  pid = spawnWithOutput(options, file);
  close(file);
  ASSERT_EQ(exitStatusOf(pid), 0);
  std::ifstream in(path, std::ios::binary);
  std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

  EXPECT_EQ(piped, written);
  ASSERT_GT(written.size(), 500000u);
  EXPECT_EQ(written.substr(written.size() - 4), "}\n]\n");
  sys::Json list = sys::Json::parse(written);
  ASSERT_EQ(list.size(), static_cast<size_t>(kCount));
  EXPECT_EQ(list.back()["slug"], "project-5000");
}

}  // namespace
}  // namespace orvex::testsupport
