#include "sys/huge_pages.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace orvex::sys {

void preferHugePages(const void* data, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  const HugePageSpan span = hugePageSpan(reinterpret_cast<std::uintptr_t>(data), bytes);
  if (span.bytes == 0) return;
  // A kernel without transparent huge pages refuses the advice, which changes nothing.
  (void)madvise(reinterpret_cast<void*>(span.start), span.bytes, MADV_HUGEPAGE);
#else
  (void)data;
  (void)bytes;
#endif
}

}  // namespace orvex::sys
