/*
 * Checks how a buffer's address and size are narrowed to the huge pages lying wholly inside it,
 * and that asking for such pages leaves the contents alone. The span is computed from plain
 * numbers, so its edge cases need no real memory. The advice runs on a real buffer.
 */
#include "sys/huge_pages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace orvex::sys {
namespace {

TEST(HugePages, SpanIsTheWholeHugePagesInside) {
  constexpr std::uintptr_t kHuge = kHugePageBytes;
  // An address of kHuge + 16 with 3 * kHuge bytes ends at 4 * kHuge + 16, so whole pages run from
  // 2 * kHuge to 4 * kHuge.
  const struct {
    std::uintptr_t data;
    std::size_t bytes;
    std::uintptr_t start;
    std::size_t spanned;
  } cases[] = {
      {0, 0, 0, 0},
      {kHuge, kHuge - 1, 0, 0},      // too small for one
      {kHuge, kHuge, kHuge, kHuge},  // exactly one
      {kHuge + 16, kHuge, 0, 0},     // as big as one, but straddling two
      {kHuge + 16, 3 * kHuge, 2 * kHuge, 2 * kHuge},
      {kHuge - 4096, 5 * kHuge, kHuge, 4 * kHuge},
      {UINTPTR_MAX - kHuge, 2 * kHuge, 0, 0},  // would wrap around
  };
  for (const auto& c : cases) {
    const HugePageSpan span = hugePageSpan(c.data, c.bytes);
    EXPECT_EQ(span.start, c.start) << c.data << " " << c.bytes;
    EXPECT_EQ(span.bytes, c.spanned) << c.data << " " << c.bytes;
  }
}

TEST(HugePages, AdviceLeavesTheBufferAsItWas) {
  std::vector<char> buffer(3 * kHugePageBytes, 'x');
  preferHugePages(buffer.data(), buffer.size());
  preferHugePages(nullptr, 0);
  preferHugePages(buffer.data(), 10);
  buffer.back() = 'y';
  EXPECT_EQ(buffer.front(), 'x');
  EXPECT_EQ(buffer.back(), 'y');
}

}  // namespace
}  // namespace orvex::sys
