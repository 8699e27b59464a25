#include "sys/thread.h"

#include <cerrno>
#include <mutex>
#include <system_error>

// A build without tests starts threads unconditionally (see thread.h).
#ifdef ORVEX_TEST_HOOKS
namespace orvex::sys {
namespace {

std::mutex refusalMutex;
std::exception_ptr refusal;  // set while a RefuseThreads is in scope

}  // namespace

void throwIfThreadsRefused() {
  std::exception_ptr failure;
  {
    std::lock_guard<std::mutex> lock(refusalMutex);
    failure = refusal;
  }
  if (failure) std::rethrow_exception(failure);
}

RefuseThreads::RefuseThreads(std::exception_ptr failure) {
  if (!failure) {
    failure = std::make_exception_ptr(
        std::system_error(EAGAIN, std::generic_category(), "thread creation refused"));
  }
  std::lock_guard<std::mutex> lock(refusalMutex);
  refusal = std::move(failure);
}

RefuseThreads::~RefuseThreads() {
  std::lock_guard<std::mutex> lock(refusalMutex);
  refusal = nullptr;
}

}  // namespace orvex::sys
#endif
