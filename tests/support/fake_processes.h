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
  // What `run` and `output` fail with for a program (by argv[0]); a program not named here
  // succeeds.
  std::map<std::string, std::string> failures;
  // What `output` returns for a program (by argv[0]); empty for one not named here.
  std::map<std::string, std::string> outputs;
  // Every argument vector given to `run`, `output` or `start`, in order.
  mutable std::vector<std::vector<std::string>> started;

  Status run(const std::vector<std::string>& argv) const override {
    started.push_back(argv);
    auto it = argv.empty() ? failures.end() : failures.find(argv[0]);
    if (it != failures.end()) return fail(it->second);
    return {};
  }
  Result<std::string> output(const std::vector<std::string>& argv) const override {
    if (Status ran = run(argv); !ran) return fail(ran.error());
    auto it = outputs.find(argv[0]);
    return it == outputs.end() ? std::string() : it->second;
  }
  bool start(const std::vector<std::string>& argv) const override {
    started.push_back(argv);
    return true;
  }
};

}  // namespace orvex::testsupport
