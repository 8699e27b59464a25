// Runs orvex command lines inside the test process: the real command tree and handlers with
// captured streams, a FakeGraphQL platform, and a temporary home and working directory seen
// through a fake environment (so nothing of the developer's own configuration is read).
#pragma once

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cmd/context.h"
#include "cmd/root.h"
#include "support/emulator.h"
#include "support/fake_environment.h"
#include "support/fake_graphql.h"
#include "support/fake_processes.h"
#include "term/style.h"

namespace orvex::testsupport {

struct InProcessResult {
  int status = -1;
  std::string out;
  std::string err;
};

class InProcessTest : public ::testing::Test {
 protected:
  static constexpr const char* kKey = "orx_test_key";

  InProcessTest() {
    env.home = home.str();
    env.cwd = work.str();
    env.vars["ORVEX_API_KEY"] = kKey;
  }

  // Runs one command line with `input` as standard input.
  InProcessResult run(const std::vector<std::string>& args, const std::string& input = "") {
    std::istringstream in(input);
    std::ostringstream out, err;
    cmd::Context context(in, out, err);
    context.outIsTerminal = context.errIsTerminal = terminal;
    context.colorLevel = colorLevel;
    context.inIsTerminal = inputIsTerminal;
    context.environment = &env;
    context.transport = platform;
    context.processes = &processes;
    int status = cmd::run(context, args);
    return {status, out.str(), err.str()};
  }

  bool terminal = false;  // whether standard output and error count as terminals
  bool inputIsTerminal = false;
  term::ColorLevel colorLevel = term::ColorLevel::None;  // what the run's styles render with
  TempDir home;
  TempDir work;
  FakeEnvironment env;
  FakeProcesses processes;  // programs a command starts (the browser, a package manager)
  std::shared_ptr<FakeGraphQL> platform = std::make_shared<FakeGraphQL>();
};

}  // namespace orvex::testsupport
