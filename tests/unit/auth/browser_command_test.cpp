/*
 * Checks how a browser command is built from a BROWSER value and a URL, and how it is started. The
 * vector comparisons start nothing; the last test runs a real script, which reports the argument
 * it received through a file.
 */
#include "sys/browser.h"
#include "sys/process.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace orvex::sys {
namespace {

using Args = std::vector<std::string>;

TEST(BrowserCommandTest, BrowserVariableConventions) {
  const std::string url = "http://x/?a=1&b=2";
  struct Case {
    std::string value;
    Args argv;
  };
  // The URL replaces %s or, without one, goes last; of "lynx:firefox" only lynx is used, and a
  // blank value gives an empty vector.
  const std::vector<Case> cases = {
      {"firefox", {"firefox", url}},
      {"firefox --new-window", {"firefox", "--new-window", url}},
      {"w3m %s -dump", {"w3m", url, "-dump"}},
      {"lynx:firefox", {"lynx", url}},
      {"  ", {}},
      {"$(rm -rf ~); echo", {"$(rm", "-rf", "~);", "echo", url}},  // never a shell
  };
  for (const Case& c : cases)
    EXPECT_EQ(browserCommandFromVariable(c.value, url), c.argv) << c.value;
}

#ifndef __APPLE__
TEST(BrowserCommandTest, ChoosesBrowserVariableElseXdgOpen) {
  auto env = [](const char* value) {
    return [value](const char* name) {
      return std::string(name == std::string("BROWSER") ? value : "");
    };
  };
  EXPECT_EQ(browserCommand("u", env("my-browser")), (Args{"my-browser", "u"}));
  EXPECT_EQ(browserCommand("u", env("")), (Args{"xdg-open", "u"}));
}
#endif

TEST(BrowserCommandTest, SpawnsWithoutShellOrWaitingAndReapsTheChild) {
  char dir[] = "/tmp/orvex-browser-XXXXXX";
  ASSERT_NE(::mkdtemp(dir), nullptr);
  const std::string script = std::string(dir) + "/open me";  // a space in the path
  const std::string mark = std::string(dir) + "/opened";
  {
    std::ofstream file(script);
    file << "#!/bin/sh\nprintf '%s' \"$1\" > \"$(dirname \"$0\")/opened\"\n";
  }
  ::chmod(script.c_str(), 0755);
  const std::string url = "http://127.0.0.1:1/a?b=1&c=$(touch /tmp/x);`id`";
  // The script already exists here, and its path stays one argument despite the space, unlike
  // "firefox --new-window" above.
  EXPECT_EQ(browserCommandFromVariable(script, url), (Args{script, url}));
  ASSERT_TRUE(spawnDetached({script, url}));
  std::string got;
  // spawnDetached does not wait for the script, so poll for its file, up to 100 times 20 ms, about
  // 2 seconds; a missing or empty file leaves got empty.
  for (int i = 0; i < 100 && got.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::ifstream in(mark);
    std::getline(in, got);
  }
  EXPECT_EQ(got, url);
  EXPECT_FALSE(spawnDetached({"/nonexistent/orvex-no-such-browser", url}));
  std::system(("rm -rf '" + std::string(dir) + "'").c_str());
}

}  // namespace
}  // namespace orvex::sys
