// The one writer of JSON text in the program, value by value as it is made: records that know
// their own fields write themselves through it, and generic documents (sys::Json trees) are
// walked through it by writeJSON and encodeJSON (sys/json.h). Strings are repaired, never
// refused: each byte that is not part of valid UTF-8 becomes one U+FFFD.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sys/json_fwd.h"

namespace orvex::sys {

// `value` as the encoder spells a float: the shortest digits that read back as the same
// 64-bit value, in plain decimal ("512", "1125899906842624", "0.000001"), with an exponent
// only below 1e-6 and from 1e21 on ("1e+21", "1.5e-7"); null when it is not finite.
void appendJSONFloat(std::string& out, double value);

class JSONWriter {
 public:
  // Writes to `out` in chunks of 64 KiB, with `indent` spaces per level (the encoder's
  // layout) or compactly when indent < 0. Nothing is written before the first chunk fills
  // or flush() is called.
  explicit JSONWriter(std::ostream& out, int indent = -1);
  JSONWriter(const JSONWriter&) = delete;
  JSONWriter& operator=(const JSONWriter&) = delete;

  // Containers: an object's members are key() then one value each.
  void beginObject();
  void key(std::string_view name);
  void endObject();
  void beginArray();
  void endArray();

  void string(std::string_view text);
  void integer(std::int64_t value);
  void unsignedInteger(std::uint64_t value);
  void number(double value);
  void boolean(bool value);
  void null();

  // Writes what is buffered.
  void flush();

 private:
  static constexpr std::size_t kChunk = 64 * 1024;

  // Where `bytes` more can be written at the end of the buffer, which is written out first
  // when it is short of them; the caller advances size_ by what it wrote.
  char* room(std::size_t bytes);
  void put(std::string_view text);
  // Before a key, or a value that is not a member's: the separator and the margin.
  void item();
  // The separator and the margin of a member or element at `p` (in room for them); returns
  // where they end.
  char* separate(char* p, std::size_t margin);
  // A line feed and `margin` spaces at `p`, in room for kMargins of them at least.
  static char* newLine(char* p, std::size_t margin);
  // The current level's margin: its spaces of indentation.
  std::size_t margin() const;
  void open(char bracket);
  void close(char bracket);
  template <typename Integer>
  void whole(Integer value);
  void appendString(std::string_view text);

  std::ostream& out_;
  std::unique_ptr<char[]> buffer_;
  std::size_t size_ = 0, capacity_ = kChunk;
  std::vector<char> empty_;  // per open container, innermost last: nothing in it yet
  int indent_;
  bool afterKey_ = false;
};

// The generic documents: sys::Json (keys in insertion order) and nlohmann::json (sorted keys).
// Only these exactly, so that nothing else converts to a tree on its way to the writer.
template <typename T>
concept JSONTree = std::same_as<T, Json> || std::same_as<T, nlohmann::json>;

// `tree` written through `out`, its object keys in the tree's order: a walk of the tree, so a
// document is written as a record holding the same values writes itself. Null stands for what
// JSON text cannot hold (a discarded or binary value). Defined in sys/json.cpp.
template <JSONTree Tree>
void writeJSON(JSONWriter& out, const Tree& tree);

}  // namespace orvex::sys
