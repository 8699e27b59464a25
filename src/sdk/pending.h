// An answer on its way, and the fan-out that keeps many of them on their way from one thread.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "sys/error.h"

namespace orvex::sdk {

// A call whose request has gone out: `get` waits for the answer and decodes it. Taken once. A
// call never taken still runs to its end, its answer dropped.
template <typename T>
class Pending {
 public:
  explicit Pending(std::function<Result<T>()> collect) : collect_(std::move(collect)) {}

  Result<T> get() { return std::exchange(collect_, {})(); }

  // The same call, its value passed through `f` when taken.
  template <typename F>
  auto map(F f) && {
    using U = std::invoke_result_t<F, T&&>;
    auto inner = std::make_shared<Pending>(std::move(*this));
    return Pending<U>([inner, f = std::move(f)] { return inner->get().map(f); });
  }

 private:
  std::function<Result<T>()> collect_;
};

// The requests a fan-out keeps on their way at once. The server's own limit governs: HTTP/2
// carries as many on one connection as it allows and the transport queues the rest, so this
// only bounds what one fan-out holds (a bill per workspace of a user in very many).
inline constexpr std::size_t kMaxInFlight = 1000;

// Calls `start(i)` for i from 0 to count-1, which sends a request and returns its Pending, and
// hands each answer to `take(i, result)`, in the order of i whatever order the answers come
// in. At most `maxInFlight` calls are started and not yet taken at any time. Everything runs
// on the calling thread: the transport carries the requests meanwhile.
template <typename T, typename Start, typename Take>
void fanOut(std::size_t count, Start start, Take take, std::size_t maxInFlight = kMaxInFlight) {
  std::deque<Pending<T>> inFlight;
  std::size_t taken = 0;
  auto takeFirst = [&] {
    Result<T> result = inFlight.front().get();
    inFlight.pop_front();
    take(taken++, std::move(result));
  };
  for (std::size_t i = 0; i < count; ++i) {
    if (inFlight.size() >= maxInFlight) takeFirst();
    inFlight.push_back(start(i));
  }
  while (!inFlight.empty()) takeFirst();
}

}  // namespace orvex::sdk
