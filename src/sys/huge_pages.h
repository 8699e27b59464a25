// Huge pages for big buffers. A fault per 4 KiB page is what reading a big answer costs most on
// many virtual machines (a 14 MB answer and its records touch some 10,000 pages, at a few
// microseconds each), far more than decoding it; backed by 2 MiB pages, the same memory takes a
// handful of faults.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orvex::sys {

inline constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;

// The whole huge pages inside [data, data + bytes): the first one's address and how many bytes
// they span (0 when none fits).
struct HugePageSpan {
  std::uintptr_t start = 0;
  std::size_t bytes = 0;
};
constexpr HugePageSpan hugePageSpan(std::uintptr_t data, std::size_t bytes) {
  const std::uintptr_t start = (data + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
  const std::uintptr_t end = (data + bytes) & ~(kHugePageBytes - 1);
  if (bytes < kHugePageBytes || data + bytes < data || end <= start) return {};
  return {start, static_cast<std::size_t>(end - start)};
}

// Asks the kernel to back the whole huge pages of a buffer not yet written with huge pages. Only
// advice: where the kernel has none or declines, nothing changes.
void preferHugePages(const void* data, std::size_t bytes);

}  // namespace orvex::sys
