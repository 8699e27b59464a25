// Finding the end of the plain bytes of a JSON string body many bytes at a time: the reader's
// hot loop, kept apart so that it can be held to a byte-by-byte reference.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define ORVEX_JSON_SCAN_SSE2 1
#elif defined(__ARM_NEON) && defined(__aarch64__)
#include <arm_neon.h>
#define ORVEX_JSON_SCAN_NEON 1
#endif

namespace orvex::sys {

// Whether a string body may hold `byte` as it is: printable ASCII other than the quote and the
// backslash.
constexpr bool isPlainByte(unsigned char byte) {
  return byte >= 0x20 && byte < 0x80 && byte != '"' && byte != '\\';
}

namespace scan_detail {

// The bytes of `word` (loaded from memory in the CPU's order) that are not plain, each marked
// by its top bit. Exact for every byte: no carry crosses from one byte into the next.
inline std::uint64_t unplainBytes(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101, kHigh = 0x8080808080808080;
  constexpr std::uint64_t kLow = ~kHigh;
  const std::uint64_t low = word & kLow;  // each byte below 0x80
  auto zero = [&](std::uint64_t x) { return ~(((x & kLow) + kLow) | x | kLow); };
  const std::uint64_t control = ~(low + kOnes * (0x80 - 0x20)) & kHigh;
  return (word & kHigh) | control | zero(low ^ (kOnes * '"')) | zero(low ^ (kOnes * '\\'));
}

}  // namespace scan_detail

// The same, eight bytes at a time on any CPU: the fallback, and the tail of a vector scan.
inline const char* findUnplainInWords(const char* p, const char* end) {
  while (end - p >= 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, p, sizeof word);
    if (const std::uint64_t found = scan_detail::unplainBytes(word); found != 0) {
      return p + (std::endian::native == std::endian::little ? std::countr_zero(found)
                                                             : std::countl_zero(found)) /
                     8;
    }
    p += 8;
  }
  while (p < end && isPlainByte(static_cast<unsigned char>(*p))) ++p;
  return p;
}

// The first byte of [p, end) that is not plain (a quote, a backslash, a control character or
// a non-ASCII byte), or `end`. Reads nothing at or past `end`.
inline const char* findUnplain(const char* p, const char* end) {
#if defined(ORVEX_JSON_SCAN_SSE2)
  const __m128i quote = _mm_set1_epi8('"'), backslash = _mm_set1_epi8('\\');
  const __m128i space = _mm_set1_epi8(0x20);
  while (end - p >= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // Signed, the non-ASCII bytes are negative: below 0x20 alongside the control characters.
    const __m128i found =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)),
                     _mm_cmplt_epi8(bytes, space));
    if (const int mask = _mm_movemask_epi8(found); mask != 0) {
      return p + std::countr_zero(static_cast<unsigned>(mask));
    }
    p += 16;
  }
#elif defined(ORVEX_JSON_SCAN_NEON)
  const uint8x16_t quote = vdupq_n_u8('"'), backslash = vdupq_n_u8('\\');
  const uint8x16_t space = vdupq_n_u8(0x20), high = vdupq_n_u8(0x80);
  while (end - p >= 16) {
    const uint8x16_t bytes = vld1q_u8(reinterpret_cast<const std::uint8_t*>(p));
    const uint8x16_t found = vorrq_u8(vorrq_u8(vceqq_u8(bytes, quote), vceqq_u8(bytes, backslash)),
                                      vorrq_u8(vcltq_u8(bytes, space), vcgeq_u8(bytes, high)));
    // Four bits a byte, in order.
    const std::uint64_t mask =
        vget_lane_u64(vreinterpret_u64_u8(vshrn_n_u16(vreinterpretq_u16_u8(found), 4)), 0);
    if (mask != 0) return p + std::countr_zero(mask) / 4;
    p += 16;
  }
#endif
  return findUnplainInWords(p, end);
}

// Whether the `n` bytes at `a` and `b` are equal: memcmp for the short keys of records, in a
// few loads that stay within both (two overlapping ones of the largest width that fits).
#if defined(__GNUC__)
[[gnu::always_inline]]
#endif
inline bool
equalBytes(const char* a, const char* b, std::size_t n) {
  auto same = [&]<typename Word>(Word, std::size_t at) {
    Word x, y;
    std::memcpy(&x, a + at, sizeof x);
    std::memcpy(&y, b + at, sizeof y);
    return x == y;
  };
  if (n >= 8) {
    for (std::size_t at = 0; at + 8 < n; at += 8) {
      if (!same(std::uint64_t{}, at)) return false;
    }
    return same(std::uint64_t{}, n - 8);
  }
  if (n >= 4) return same(std::uint32_t{}, 0) && same(std::uint32_t{}, n - 4);
  if (n >= 2) return same(std::uint16_t{}, 0) && same(std::uint16_t{}, n - 2);
  return n == 0 || *a == *b;
}

}  // namespace orvex::sys
