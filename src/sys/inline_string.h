// A string that owns its bytes and keeps short text inside itself: up to kInlineCapacity bytes
// (an RFC 3339 timestamp with fraction and offset, a UUID, most names and IDs) without a heap
// allocation, longer text in one allocation of exactly its size. Records hold their text in it,
// so that decoding a list of thousands of them costs no allocation per field.
//
// It reads like a std::string_view (it converts to one implicitly) and compares with itself,
// views, std::strings and literals. It does not convert implicitly to std::string, on purpose:
// with implicit conversions to both std::string and std::string_view, every call of a function
// overloaded on the two (std::string's own assign, append, compare and operators among them)
// would be ambiguous, and the copy a std::string costs would hide. Where one is needed, write
// std::string(text) or text.str().
//
// Layout, 40 bytes: inline, the text and its NUL fill the first bytes and the last byte holds
// the size; on the heap, the first bytes hold the pointer, size and capacity, and the last byte
// is kOnHeap.
#pragma once

#include <compare>
#include <concepts>
#include <cstddef>
#include <cstring>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <type_traits>

namespace orvex::sys {

class InlineString;

// What an InlineString is built from, assigned from and compared with: anything that reads as a
// string view (views, std::strings, literals, C strings), besides InlineString itself.
template <typename T>
concept TextLike = std::is_convertible_v<const T&, std::string_view> &&
    !std::is_same_v<std::remove_cvref_t<T>, InlineString>;

class InlineString {
 public:
  static constexpr std::size_t kInlineCapacity = 38;

  // The heap bytes a text of `length` takes beyond the InlineString (its NUL included).
  static constexpr std::size_t heapBytes(std::size_t length) {
    return length <= kInlineCapacity ? 0 : length + 1;
  }

  InlineString() noexcept { setInlineSize(0); }
  template <TextLike T>
  InlineString(const T& text) {  // NOLINT(google-explicit-constructor): reads as a string
    initialize(std::string_view(text));
  }
  InlineString(const InlineString& other) { initialize(other.view()); }
  InlineString(InlineString&& other) noexcept {
    std::memcpy(bytes_, other.bytes_, sizeof bytes_);
    other.setInlineSize(0);
  }
  ~InlineString() { release(); }

  InlineString& operator=(const InlineString& other) {
    assign(other.view());
    return *this;
  }
  InlineString& operator=(InlineString&& other) noexcept {
    if (this != &other) {
      release();
      std::memcpy(bytes_, other.bytes_, sizeof bytes_);
      other.setInlineSize(0);
    }
    return *this;
  }
  template <TextLike T>
  InlineString& operator=(const T& text) {
    assign(std::string_view(text));
    return *this;
  }

  // Replaces the text, in the storage it has when the new text fits there (`text` may point
  // into this string).
  void assign(std::string_view text) {
    if (!onHeap() && text.size() <= kInlineCapacity) {
      // An empty view may point nowhere, which memmove and memcpy must not be given.
      if (!text.empty()) std::memmove(bytes_, text.data(), text.size());
      setInlineSize(text.size());
    } else {
      assignElsewhere(text);
    }
  }
  void clear() noexcept { assign(std::string_view()); }

  const char* data() const noexcept { return onHeap() ? heapData() : inlineData(); }
  const char* c_str() const noexcept { return data(); }
  std::size_t size() const noexcept { return onHeap() ? heapField(kSizeAt) : bytes_[kTagAt]; }
  std::size_t length() const noexcept { return size(); }
  bool empty() const noexcept { return size() == 0; }
  // The longest text it holds without allocating.
  std::size_t capacity() const noexcept {
    return onHeap() ? heapField(kCapacityAt) : kInlineCapacity;
  }
  const char* begin() const noexcept { return data(); }
  const char* end() const noexcept { return data() + size(); }
  char operator[](std::size_t i) const noexcept { return data()[i]; }

  std::string_view view() const noexcept { return {data(), size()}; }
  operator std::string_view() const noexcept { return view(); }  // NOLINT: reads as a view
  std::string str() const { return std::string(view()); }

  friend bool operator==(const InlineString& a, const InlineString& b) noexcept {
    return a.view() == b.view();
  }
  friend std::strong_ordering operator<=>(const InlineString& a, const InlineString& b) noexcept {
    return a.view() <=> b.view();
  }
  template <TextLike T>
  friend bool operator==(const InlineString& a, const T& b) noexcept {
    return a.view() == std::string_view(b);
  }
  template <TextLike T>
  friend std::strong_ordering operator<=>(const InlineString& a, const T& b) noexcept {
    return a.view() <=> std::string_view(b);
  }

 private:
  static constexpr std::size_t kBytes = 40;
  static constexpr std::size_t kTagAt = kBytes - 1;
  static constexpr unsigned char kOnHeap = 0xff;
  static constexpr std::size_t kPointerAt = 0;
  static constexpr std::size_t kSizeAt = sizeof(char*);
  static constexpr std::size_t kCapacityAt = kSizeAt + sizeof(std::size_t);
  static_assert(kInlineCapacity < kTagAt && kInlineCapacity < kOnHeap);
  static_assert(kCapacityAt + sizeof(std::size_t) <= kTagAt);

  bool onHeap() const noexcept { return bytes_[kTagAt] == kOnHeap; }
  char* inlineData() noexcept { return reinterpret_cast<char*>(bytes_); }
  const char* inlineData() const noexcept { return reinterpret_cast<const char*>(bytes_); }
  char* heapData() const noexcept {
    char* pointer;
    std::memcpy(&pointer, bytes_ + kPointerAt, sizeof pointer);
    return pointer;
  }
  std::size_t heapField(std::size_t at) const noexcept {
    std::size_t value;
    std::memcpy(&value, bytes_ + at, sizeof value);
    return value;
  }
  void setHeapField(std::size_t at, std::size_t value) noexcept {
    std::memcpy(bytes_ + at, &value, sizeof value);
  }
  void setInlineSize(std::size_t size) noexcept {
    bytes_[size] = 0;
    bytes_[kTagAt] = static_cast<unsigned char>(size);
  }

  // Fills a string that holds nothing (no heap storage) with `text`.
  void initialize(std::string_view text) {
    if (text.size() <= kInlineCapacity) {
      if (!text.empty()) std::memcpy(bytes_, text.data(), text.size());
      setInlineSize(text.size());
    } else {
      initializeOnHeap(text);
    }
  }
  void initializeOnHeap(std::string_view text);
  // assign() where the text does not simply go inline.
  void assignElsewhere(std::string_view text);
  void release() noexcept {
    if (onHeap()) freeHeap();
  }
  void freeHeap() noexcept;

  alignas(char*) unsigned char bytes_[kBytes];
};

static_assert(sizeof(InlineString) == 40);

std::ostream& operator<<(std::ostream& out, const InlineString& text);

}  // namespace orvex::sys

template <>
struct std::hash<orvex::sys::InlineString> {
  std::size_t operator()(const orvex::sys::InlineString& text) const noexcept {
    return std::hash<std::string_view>()(text.view());
  }
};
