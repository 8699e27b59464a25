// End-to-end tests in one scope: the user "u" (key orx_test_u1) owns the workspace "w", whose
// default project "p" holds what a test seeds, and the emulator's clock stands still at
// 2025-03-11T12:00:00Z, so log and metric times come out the same on every run.
#pragma once

#include <string>
#include <vector>

#include "support/emulator.h"
#include "support/process.h"

namespace orvex::testsupport {

class OneUserScopeTest : public EmulatorTest {
 protected:
  // Resets the emulator to the scope. `project`: the project's further keys as JSON text
  // ("\"services\": [...]"); `topLevel`: further keys of the seed, each followed by a comma.
  void seedScope(const std::string& project, const std::string& topLevel = "") const {
    emulator().reset(sys::Json::parse(
        R"({"now": "2025-03-11T12:00:00Z",
            "users": [{"id": "u1", "username": "u", "email": "u@x.test",
                       "apiKeys": ["orx_test_u1"], "defaultWorkspace": "w"}],)" +
        topLevel +
        R"("workspaces": [{"slug": "w", "name": "W", "members": [{"user": "u1", "role": "owner"}],
              "projects": [{"slug": "p", "name": "P", "default": true, )" +
        project + "}]}]}"));
  }
  // Runs orvex as the user in the scope, with `extra` in its environment.
  ProcessResult orvex(std::vector<std::string> args, Env extra = {}) const {
    args.insert(args.end(), {"-w", "w", "--project", "p"});
    extra.emplace("ORVEX_API_KEY", "orx_test_u1");
    return runOrvex(args, extra);
  }
};

}  // namespace orvex::testsupport
