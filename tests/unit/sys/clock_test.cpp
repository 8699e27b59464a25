// The scaled clock that end-to-end tests use to run long waits quickly.
#include "sys/clock.h"

#include <gtest/gtest.h>

#include <vector>

namespace orvex::sys {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

class ManualClock : public Clock {
 public:
  std::chrono::system_clock::time_point now() const override { return now_; }
  void sleep(milliseconds duration) const override {
    slept.push_back(duration);
    now_ += duration;
  }
  mutable std::chrono::system_clock::time_point now_{seconds(1'700'000'000)};
  mutable std::vector<milliseconds> slept;
};

TEST(ScaledClockTest, RunsFasterFromItsStartAndShortensSleeps) {
  ManualClock base;
  const auto start = base.now();
  ScaledClock fast(base, 1000);
  EXPECT_EQ(fast.now(), start);  // the same time at the start
  fast.sleep(seconds(3));
  EXPECT_EQ(base.slept, std::vector<milliseconds>{milliseconds(3)});
  EXPECT_EQ(fast.now(), start + seconds(3));
  base.now_ += milliseconds(600);  // 600 ms of real time are ten minutes
  EXPECT_EQ(fast.now(), start + seconds(603));

  ScaledClock same(base, 0);  // a factor below 1 leaves time alone
  same.sleep(milliseconds(5));
  EXPECT_EQ(base.slept.back(), milliseconds(5));
}

}  // namespace
}  // namespace orvex::sys
