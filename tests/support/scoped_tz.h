// Sets the TZ variable for one test and restores the previous value, so that times shown in
// local time come out the same on every machine.
#pragma once

#include <cstdlib>
#include <ctime>
#include <string>

namespace orvex::testsupport {

class ScopedTZ {
 public:
  explicit ScopedTZ(const char* tz) {
    if (const char* old = std::getenv("TZ")) saved_ = old, hadValue_ = true;
    setenv("TZ", tz, 1);
    tzset();
  }
  ~ScopedTZ() {
    if (hadValue_) {
      setenv("TZ", saved_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  ScopedTZ(const ScopedTZ&) = delete;
  ScopedTZ& operator=(const ScopedTZ&) = delete;

 private:
  std::string saved_;
  bool hadValue_ = false;
};

}  // namespace orvex::testsupport
