// Wall-clock time and waiting, behind an interface so that code which polls or reports
// durations can be run by tests without real waiting.
#pragma once

#include <chrono>

namespace orvex::sys {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::chrono::system_clock::time_point now() const = 0;
  virtual void sleep(std::chrono::milliseconds duration) const = 0;
};

// The system's clock; sleeping blocks the calling thread.
const Clock& systemClock();

}  // namespace orvex::sys
