// A process runner that starts nothing: it records each argument vector it is given and
// answers as the test says, so commands that start programs run without the process's PATH.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "sys/process.h"

namespace orvex::testsupport {

class FakeProcesses : public sys::ProcessRunner {
 public:
  // What `run` fails with for a program (by argv[0]); a program not named here succeeds.
  std::map<std::string, std::string> failures;
  // Every argument vector given to `run` or `start`, in order.
  mutable std::vector<std::vector<std::string>> started;

  Status run(const std::vector<std::string>& argv) const override {
    started.push_back(argv);
    auto it = argv.empty() ? failures.end() : failures.find(argv[0]);
    if (it != failures.end()) return fail(it->second);
    return {};
  }
  bool start(const std::vector<std::string>& argv) const override {
    started.push_back(argv);
    return true;
  }
};

}  // namespace orvex::testsupport
