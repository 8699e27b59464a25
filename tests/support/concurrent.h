// Runs one call on many threads at once, for tests of what concurrent requests do on the wire.
#pragma once

#include <functional>
#include <latch>
#include <string>
#include <thread>
#include <vector>

namespace orvex::testsupport {

// Starts `count` threads that all call `call` at the same moment and returns each call's
// failure text ("" for success), in thread order.
inline std::vector<std::string> callAtOnce(int count, const std::function<std::string()>& call) {
  std::latch start(count);
  std::vector<std::string> failures(static_cast<size_t>(count));
  std::vector<std::thread> threads;
  for (int i = 0; i < count; ++i) {
    threads.emplace_back([&, i] {
      start.arrive_and_wait();
      failures[static_cast<size_t>(i)] = call();
    });
  }
  for (auto& thread : threads) thread.join();
  return failures;
}

}  // namespace orvex::testsupport
