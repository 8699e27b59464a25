// Thread creation in one place, so that what the program does when the system has no thread
// to give (each caller has a fallback) can be tested.
#pragma once

#include <exception>
#include <thread>
#include <utility>

namespace orvex::sys {

#ifdef ORVEX_TEST_HOOKS
// Throws what a RefuseThreads in scope names, else nothing.
void throwIfThreadsRefused();
#else
inline void throwIfThreadsRefused() {}
#endif

// A new thread running `body`; throws std::system_error, as std::thread does, when none can be
// created.
template <typename F>
std::thread startThread(F&& body) {
  throwIfThreadsRefused();
  return std::thread(std::forward<F>(body));
}

#ifdef ORVEX_TEST_HOOKS
// While one is in scope, every startThread in the process throws `failure` (by default the
// std::system_error of a system out of threads). Compiled into builds with tests only.
class RefuseThreads {
 public:
  explicit RefuseThreads(std::exception_ptr failure = nullptr);
  ~RefuseThreads();
  RefuseThreads(const RefuseThreads&) = delete;
  RefuseThreads& operator=(const RefuseThreads&) = delete;
};
#endif

}  // namespace orvex::sys
