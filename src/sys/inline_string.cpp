#include "sys/inline_string.h"

#include <memory>
#include <ostream>

namespace orvex::sys {

void InlineString::initializeOnHeap(std::string_view text) {
  char* storage = std::allocator<char>().allocate(text.size() + 1);
  std::memcpy(storage, text.data(), text.size());
  storage[text.size()] = 0;
  std::memcpy(bytes_ + kPointerAt, &storage, sizeof storage);
  setHeapField(kSizeAt, text.size());
  setHeapField(kCapacityAt, text.size());
  bytes_[kTagAt] = kOnHeap;
}

void InlineString::assignElsewhere(std::string_view text) {
  if (onHeap() && text.size() <= heapField(kCapacityAt)) {
    // memmove: the text may be a part of this string's own.
    char* storage = heapData();
    if (!text.empty()) std::memmove(storage, text.data(), text.size());
    storage[text.size()] = 0;
    setHeapField(kSizeAt, text.size());
    return;
  }
  // Longer than the storage it has: the old storage goes only after the text is copied out.
  InlineString copy(text);
  *this = std::move(copy);
}

void InlineString::freeHeap() noexcept {
  std::allocator<char>().deallocate(heapData(), heapField(kCapacityAt) + 1);
}

std::ostream& operator<<(std::ostream& out, const InlineString& text) {
  return out << text.view();
}

}  // namespace orvex::sys
