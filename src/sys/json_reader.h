// A forward-only reader of JSON text, for decoding large answers straight into records without
// building a generic tree first. It is deliberately narrow: it accepts only plain, valid JSON
// and gives up (every method returns false, and stays failed) on anything the full decoder
// (decodeJSON) would refuse, repair or treat specially: invalid UTF-8, a lone surrogate
// escape, a control character or NUL byte, a number that does not fit, nesting as deep as
// kMaxJSONDepth, a byte order mark. A caller that sees it fail reads the text again with
// decodeJSON, which then gives the exact failure text or repair; so the reader has to be right
// only when it succeeds.
//
// The reader also carries what its caller may still build from the text (limitMemory): the
// caller charges each allocation against it before making it (allow), and the reader fails,
// marked as exhausted, once that would go past the limit.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sys/json_scan.h"

// The reader's few steps per member that most answers take, inlined into the records' loops.
#if defined(__GNUC__)
#define ORVEX_JSON_INLINE [[gnu::always_inline]] inline
#else
#define ORVEX_JSON_INLINE inline
#endif

namespace orvex::sys {

// Length of the valid UTF-8 sequence starting `text[at]` (a non-ASCII byte), or 0 when the
// bytes there are not one: overlong forms, surrogates and code points past U+10FFFF included.
std::size_t validUTF8Sequence(std::string_view text, std::size_t at);

// The value of the four hex digits at `text[at]`, or -1.
int hex4(std::string_view text, std::size_t at);

// The numbers of a JSON text too large for a double, which the full decoder's parser refuses
// wherever they stand, swapped for stand-ins it takes: tiny negative numbers (multiples of the
// smallest subnormal) that the text holds nowhere else, so that a record reading one can tell
// it apart and fail as the parser would have, while one under a key no record names is
// ignored like any other value.
struct HugeNumbers {
  std::string text;                 // the text with each such number replaced
  std::vector<std::string> tokens;  // the numbers replaced, in order

  // The number that `value` stands in for, or null when it is none.
  const std::string* token(double value) const;
};

// Null when the text holds no such number outside its strings, or holds a number that would be
// taken for a stand-in.
std::optional<HugeNumbers> replaceHugeNumbers(std::string_view text);

// What a quick scan of JSON text finds outside its strings, for estimating the memory a tree of
// it would take before building one. Checks nothing.
struct JSONCensus {
  std::size_t containers = 0;  // objects and arrays
  std::size_t separators = 0;  // commas
  std::size_t members = 0;     // colons
  std::size_t strings = 0;     // keys included
};
JSONCensus census(std::string_view text);

class JSONReader {
 public:
  enum class Kind { Null, Boolean, Number, String, Object, Array, Other };

  explicit JSONReader(std::string_view text) : text_(text) {}

  // The kind of the next value, by its first byte; Other at the end or on a byte that starts
  // no value. Consumes nothing but whitespace.
  Kind peek() {
    skipSpace();
    if (failed_ || at_ >= text_.size()) return Kind::Other;
    return kKinds[static_cast<unsigned char>(text_[at_])];
  }

  bool null();
  bool boolean(bool& out);
  // An integer token (no fraction, no exponent) within the range of int64.
  bool integer(std::int64_t& out);
  // Any number, read as the full decoder reads it: integers converted, others rounded once.
  bool number(double& out);
  // The string's text, unescaped, replacing `out`.
  bool string(std::string& out);
  // The string's text, unescaped, without a copy: a view into the JSON text when the string
  // has nothing to unescape, else into the reader's own buffer. Valid until the next call.
  bool text(std::string_view& out) {
    skipSpace();
    return readText(textBuffer_, out);
  }

  // Objects: beginObject, then nextMember until it returns false; ok() tells whether that was
  // the end of the object or a failure. `key` stays valid until the next call. Each member's
  // value is checked by whatever reads it.
  bool beginObject();
  bool nextMember(std::string_view& key) { return nextMember() && memberKey(key); }
  // The same in two steps: nextMember() goes past the separator to the next member's key, and
  // then either memberIs takes the key and its colon if it is `name` as it stands (no escapes;
  // else it consumes nothing), or memberKey reads whichever key it is.
  ORVEX_JSON_INLINE bool nextMember() {
    if (!next('}')) return false;
    skipSpace();
    return (at_ < text_.size() && text_[at_] == '"') || fail();
  }
  ORVEX_JSON_INLINE bool memberIs(std::string_view name) {
    // At the key's opening quote: the name, its closing quote, then the colon.
    const std::size_t close = at_ + 1 + name.size();
    if (close + 1 >= text_.size() || text_[close] != '"' ||
        !equalBytes(text_.data() + at_ + 1, name.data(), name.size())) {
      return false;
    }
    if (text_[close + 1] != ':') return colonAfter(close + 1);
    at_ = close + 2;
    return true;
  }
  bool memberKey(std::string_view& key);
  // Arrays alike: beginArray, then nextElement before each value.
  bool beginArray();
  bool nextElement() { return next(']'); }

  // Reads past one value of any kind, checking its grammar as the full decoder would; a number
  // is not converted, so one too large for any type is passed over like any other.
  bool skip();
  // True when nothing but whitespace is left and nothing failed.
  bool finish();

  bool ok() const { return !failed_; }

  // The bytes the caller may build from here on; without a limit there is none.
  void limitMemory(std::size_t bytes) { allowance_ = bytes; }
  // Takes `bytes` from the allowance (true) or fails the reader as exhausted.
  bool allow(std::size_t bytes) {
    if (bytes > allowance_) {
      exhausted_ = true;
      return fail();
    }
    allowance_ -= bytes;
    return true;
  }
  // True when the reader failed because the caller would have built more than its limit.
  bool exhausted() const { return exhausted_; }
  // What is left of the allowance.
  std::size_t allowance() const { return allowance_; }

  // The bytes read so far and those left, for a caller that guesses the length of a list from
  // the size of its first item.
  std::size_t offset() const { return at_; }
  std::size_t left() const { return text_.size() - at_; }
  // For such a caller, reading lists of records inside one another: whether the list it opens
  // is the outermost, the only one whose items may fill the text left. Each enterList that
  // goes well is paired with a leaveList.
  bool enterList() { return lists_++ == 0; }
  void leaveList() { --lists_; }

 private:
  bool fail() {
    failed_ = true;
    return false;
  }
  static constexpr std::array<Kind, 256> kKinds = [] {
    std::array<Kind, 256> kinds{};
    kinds.fill(Kind::Other);
    kinds['n'] = Kind::Null;
    kinds['t'] = kinds['f'] = Kind::Boolean;
    kinds['"'] = Kind::String;
    kinds['{'] = Kind::Object;
    kinds['['] = Kind::Array;
    kinds['-'] = Kind::Number;
    for (char digit = '0'; digit <= '9'; ++digit) {
      kinds[static_cast<unsigned char>(digit)] = Kind::Number;
    }
    return kinds;
  }();

  // Most values and keys follow their separator at once.
  ORVEX_JSON_INLINE void skipSpace() {
    if (at_ < text_.size() && static_cast<unsigned char>(text_[at_]) > ' ') return;
    skipSpaceRun();
  }
  void skipSpaceRun();
  // Past the colon after a key that ends before `at` and whitespace (true), or back at the key.
  bool colonAfter(std::size_t at);
  bool literal(std::string_view word);
  // The bytes of the number token at the cursor, checked against JSON's grammar.
  bool numberToken(std::string_view& token);
  // Reads a string into `out` (true) or, with `out` null, only checks it.
  bool readString(std::string* out);
  // Reads a string as text() does, unescaping into `buffer` when it must.
  bool readText(std::string& buffer, std::string_view& out) {
    if (failed_ || at_ >= text_.size() || text_[at_] != '"') return fail();
    const char* const begin = text_.data();
    const char* const end = findUnplain(begin + at_ + 1, begin + text_.size());
    if (end == begin + text_.size() || *end != '"') return unescapeText(buffer, out);
    out = std::string_view(begin + at_ + 1, static_cast<std::size_t>(end - begin) - at_ - 1);
    at_ = static_cast<std::size_t>(end - begin) + 1;
    return true;
  }
  bool unescapeText(std::string& buffer, std::string_view& out);
  bool open(char bracket);
  // Past the comma before the next item of the innermost container (true), or past its
  // closing bracket (false).
  ORVEX_JSON_INLINE bool next(char close) {
    // Most items follow a comma at once.
    if (!first_ && !failed_ && at_ < text_.size() && text_[at_] == ',') {
      ++at_;
      return true;
    }
    return nextInFull(close);
  }
  bool nextInFull(char close);

  std::string_view text_;
  std::size_t at_ = 0;
  int depth_ = 0;
  bool failed_ = false;
  bool exhausted_ = false;
  std::size_t allowance_ = SIZE_MAX;
  bool first_ = false;      // no member or element read yet in the innermost container
  int lists_ = 0;           // enterList without leaveList
  std::string keyBuffer_;   // a key that had escapes, unescaped
  std::string textBuffer_;  // a string text read with escapes, unescaped
};

}  // namespace orvex::sys
