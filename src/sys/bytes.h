// Copying the short pieces output is made of (cells, keys, runs of a string) without a call
// into the C library for each.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace orvex::sys {

// `text` copied to `to`, which has room for it; returns where the copy ends. Up to 16 bytes are
// copied as two words that overlap, read within `text` and written within the copy.
inline char* copyBytes(char* to, std::string_view text) {
  const char* from = text.data();
  const std::size_t n = text.size();
  if (n > 16) {
    std::memcpy(to, from, n);
  } else if (n >= 8) {
    std::uint64_t head, tail;
    std::memcpy(&head, from, 8);
    std::memcpy(&tail, from + n - 8, 8);
    std::memcpy(to, &head, 8);
    std::memcpy(to + n - 8, &tail, 8);
  } else if (n >= 4) {
    std::uint32_t head, tail;
    std::memcpy(&head, from, 4);
    std::memcpy(&tail, from + n - 4, 4);
    std::memcpy(to, &head, 4);
    std::memcpy(to + n - 4, &tail, 4);
  } else if (n > 0) {
    to[0] = from[0];
    to[n / 2] = from[n / 2];
    to[n - 1] = from[n - 1];
  }
  return to + n;
}

}  // namespace orvex::sys
