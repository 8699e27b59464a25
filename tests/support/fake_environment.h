// An environment for configuration lookups that tests control: variables, home and working
// directory, without touching the process's own.
#pragma once

#include <map>
#include <string>

#include "config/config.h"

namespace orvex::testsupport {

class FakeEnvironment : public config::Environment {
 public:
  std::map<std::string, std::string> vars;
  std::string home;
  std::string cwd;

  std::string variable(const std::string& name) const override {
    auto it = vars.find(name);
    return it == vars.end() ? "" : it->second;
  }
  std::string homeDir() const override { return home; }
  std::string workingDir() const override { return cwd; }
};

}  // namespace orvex::testsupport
