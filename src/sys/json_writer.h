// JSON text written value by value as it is made, for records that know their own fields: the
// same bytes encodeJSON (sys/json.h) gives for the tree those values would make, without the
// tree, the library's serializer or a pass over its text. Generic documents keep encodeJSON.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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
  void open(char bracket);
  void close(char bracket);
  void appendString(std::string_view text);

  std::ostream& out_;
  std::unique_ptr<char[]> buffer_;
  std::size_t size_ = 0, capacity_ = kChunk;
  std::vector<char> empty_;  // per open container, innermost last: nothing in it yet
  int indent_;
  bool afterKey_ = false;
};

}  // namespace orvex::sys
