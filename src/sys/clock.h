// Wall-clock time and waiting, behind an interface so that code which polls or reports
// durations can be run by tests without real waiting.
#pragma once

#include <chrono>
#include <cstdint>

namespace orvex::sys {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::chrono::system_clock::time_point now() const = 0;
  virtual void sleep(std::chrono::milliseconds duration) const = 0;
};

// The system's clock; sleeping blocks the calling thread.
const Clock& systemClock();

// `base` running `factor` times as fast from the moment this clock is made: now() moves on
// `factor` seconds per second of `base`, and a sleep lasts 1/factor of what it asks (whole
// milliseconds, rounded down). Lets tests of the built program run its long waits quickly.
class ScaledClock : public Clock {
 public:
  ScaledClock(const Clock& base, std::int64_t factor);
  std::chrono::system_clock::time_point now() const override;
  void sleep(std::chrono::milliseconds duration) const override;

 private:
  const Clock& base_;
  std::int64_t factor_;
  std::chrono::system_clock::time_point start_;
};

}  // namespace orvex::sys
