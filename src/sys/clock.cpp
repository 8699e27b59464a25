/*
 * Provides real time through one shared system clock, and a faster clock that stretches elapsed
 * time and shortens sleeps by the same factor.
 */
#include "sys/clock.h"

#include <thread>

namespace orvex::sys {
namespace {

class SystemClock : public Clock {
 public:
  std::chrono::system_clock::time_point now() const override {
    return std::chrono::system_clock::now();
  }
  void sleep(std::chrono::milliseconds duration) const override {
    std::this_thread::sleep_for(duration);
  }
};

}  // namespace

const Clock& systemClock() {
  static const SystemClock clock;
  return clock;
}

// A factor below 1 becomes 1, which also keeps sleep() from dividing by zero.
ScaledClock::ScaledClock(const Clock& base, std::int64_t factor)
    : base_(base), factor_(factor < 1 ? 1 : factor), start_(base.now()) {}

std::chrono::system_clock::time_point ScaledClock::now() const {
  // With factor 60, 2 s of base time reads as 120 s after start_.
  return start_ + (base_.now() - start_) * factor_;
}

void ScaledClock::sleep(std::chrono::milliseconds duration) const {
  // With factor 60, 500 ms becomes 8 ms, and anything under 60 ms becomes 0.
  base_.sleep(duration / factor_);
}

}  // namespace orvex::sys
