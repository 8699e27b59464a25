#include "sdk/pending.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace orvex::sdk {
namespace {

// A user in a few hundred workspaces asks for a bill of each: every request is on its way before
// the first answer is waited for (one wave; the server's limit decides how many it carries at
// once), and the answers are taken in the order they were asked for.
TEST(FanOutTest, StartsEveryRequestOfAWaveBeforeTakingAnAnswerAndTakesThemInOrder) {
  std::vector<std::string> events;
  constexpr std::size_t kCount = 250;
  fanOut<int>(
      kCount,
      [&](std::size_t i) {
        events.push_back("start " + std::to_string(i));
        return Pending<int>([&events, i]() -> Result<int> {
          events.push_back("wait " + std::to_string(i));
          return static_cast<int>(i);
        });
      },
      [&](std::size_t i, Result<int> result) {
        ASSERT_TRUE(result);
        EXPECT_EQ(*result, static_cast<int>(i));
      });
  ASSERT_EQ(events.size(), 2 * kCount);
  EXPECT_EQ(events[kCount - 1], "start " + std::to_string(kCount - 1));
  EXPECT_EQ(events[kCount], "wait 0");
  EXPECT_EQ(events.back(), "wait " + std::to_string(kCount - 1));
}

// Past its bound a fan-out takes the oldest answer before it sends the next request.
TEST(FanOutTest, KeepsAtMostItsBoundOnTheirWay) {
  std::size_t onTheirWay = 0;
  std::size_t most = 0;
  fanOut<int>(
      10,
      [&](std::size_t) {
        most = std::max(most, ++onTheirWay);
        return Pending<int>([&]() -> Result<int> {
          --onTheirWay;
          return 0;
        });
      },
      [](std::size_t, Result<int>) {}, 3);
  EXPECT_EQ(most, 3u);
}

}  // namespace
}  // namespace orvex::sdk
