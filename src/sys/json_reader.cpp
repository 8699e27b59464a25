#include "sys/json_reader.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

#include "sys/json.h"

namespace orvex::sys {

std::size_t validUTF8Sequence(std::string_view text, std::size_t at) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  std::size_t length = 0;
  // Narrowing this range is what refuses the bad forms: after E0 a second byte below A0 would be
  // overlong, after ED one above 9F a surrogate, after F0 one below 90 overlong, and after F4 one
  // above 8F past U+10FFFF.
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // The length test must come first, since the others read the second byte.
  if (at + length > text.size() || byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
  }
  return length;
}

// Four digits give at most 0xFFFF, so -1 cannot be confused with a value. "00e9" goes 0, 0, 14,
// 233.
int hex4(std::string_view text, std::size_t at) {
  if (at + 4 > text.size()) return -1;
  int value = 0;
  for (std::size_t i = at; i < at + 4; ++i) {
    char c = text[i];
    int digit = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                       : -1;
    if (digit < 0) return -1;
    value = value * 16 + digit;
  }
  return value;
}

namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Expects a code point up to U+10FFFF that is no surrogate, which readString has made sure of.
// U+20AC takes the third branch and gives E2 82 AC.
void appendUTF8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// from_chars stops quietly at the first character that does not fit the type, so the end is
// compared too: "1.5" read as an integer stops at the point and is refused. An unsigned type
// refuses a minus sign.
template <typename T>
bool parseWhole(std::string_view token, T& out) {
  auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), out);
  return error == std::errc() && end == token.data() + token.size();
}

// The closing quote of the string whose opening quote is at `p`: the first quote not escaped by
// a backslash. Null when the string is not closed.
const char* endOfString(const char* p, const char* end) {
  // The increment steps over the opening quote at first, and later over an escaped byte or any
  // other byte findUnplain stopped at.
  for (++p;; ++p) {
    p = findUnplain(p, end);
    if (p == end) return nullptr;
    if (*p == '"') return p;
    if (*p == '\\' && ++p == end) return nullptr;  // the byte it escapes
  }
}

bool isNumberByte(char c) {
  return isDigit(c) || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// Whether a number token is too large for a double: one the conversion finds out of range whose
// first significant digit, moved by the exponent, stands left of the decimal point (the others
// out of range are too small, and become zero). Out of range is hundreds of places either way,
// so the place need not be exact.
bool isHuge(std::string_view token) {
  // "123e400" has order 2 and exponent 400, so it is huge; "0.001e-400" has order -2 and exponent
  // -400, so it is not.
  double value = 0;
  auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
  if (error != std::errc::result_out_of_range) return false;
  std::size_t i = token[0] == '-' ? 1 : 0;
  std::int64_t order = 0;  // about the power of ten of the first significant digit
  bool significant = false, fraction = false;
  for (; i < token.size() && token[i] != 'e' && token[i] != 'E'; ++i) {
    if (token[i] == '.') {
      fraction = true;
    } else if (significant) {
      if (!fraction) ++order;
    } else if (token[i] != '0') {
      significant = true;
    } else if (fraction) {
      --order;
    }
  }
  if (!significant) return false;
  std::int64_t exponent = 0, sign = 1;
  if (i < token.size()) ++i;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) sign = token[i++] == '-' ? -1 : 1;
  // Stopping once the exponent reaches a million keeps a long run of digits from overflowing it.
  for (; i < token.size() && exponent < 1'000'000; ++i) exponent = exponent * 10 + (token[i] - '0');
  return order + sign * exponent > 0;
}

constexpr double kStandInUnit = std::numeric_limits<double>::denorm_min();

}  // namespace

// Reverses the numbering of replaceHugeNumbers: minus three units gives index 2. The index is
// compared as a double before the cast, so a larger subnormal yields null instead of an index past
// the end.
const std::string* HugeNumbers::token(double value) const {
  if (value >= 0 || std::fpclassify(value) != FP_SUBNORMAL) return nullptr;
  const double index = -value / kStandInUnit - 1;
  return index < static_cast<double>(tokens.size()) ? &tokens[static_cast<std::size_t>(index)]
                                                    : nullptr;
}

// Copies nothing until a huge number turns up. In "[1e999,2,-1e999]" the first becomes minus one
// unit and the last minus two, while the 2 is copied as it stands; the sign of the original
// survives only in its token.
std::optional<HugeNumbers> replaceHugeNumbers(std::string_view text) {
  HugeNumbers out;
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  const char* copied = begin;  // the start of the bytes not yet copied
  for (const char* p = begin; p < end; ++p) {
    if (*p == '"') {
      // A string that is never closed ends the scan; if something was replaced before it, the rest
      // is still copied as it stands.
      p = endOfString(p, end);
      if (p == nullptr) break;
    } else if (*p == '-' || isDigit(*p)) {
      const char* last = p;
      while (last < end && isNumberByte(*last)) ++last;
      const std::string_view token(p, static_cast<std::size_t>(last - p));
      double value = 0;
      if (isHuge(token)) {
        if (out.tokens.empty()) out.text.reserve(text.size());
        out.text.append(copied, p);
        out.tokens.emplace_back(token);
        std::array<char, 32> standIn{};
        auto written = std::to_chars(standIn.data(), standIn.data() + standIn.size(),
                                     -static_cast<double>(out.tokens.size()) * kStandInUnit);
        out.text.append(standIn.data(), written.ptr);
        copied = last;
      } else if (parseWhole(token, value) && value < 0 && std::fpclassify(value) == FP_SUBNORMAL) {
        return std::nullopt;  // it would be taken for a stand-in
      }
      // The loop's own increment then lands on the byte after the number.
      p = last - 1;
    }
  }
  if (out.tokens.empty()) return std::nullopt;
  out.text.append(copied, end);
  return out;
}

// For {"a":[1,2]} this gives two containers, one separator, one member and one string. An unclosed
// string is counted and ends the scan.
JSONCensus census(std::string_view text) {
  JSONCensus found;
  const char* const end = text.data() + text.size();
  for (const char* p = text.data(); p < end; ++p) {
    switch (*p) {
      case '"':
        ++found.strings;
        p = endOfString(p, end);
        if (p == nullptr) return found;
        break;
      case '{':
      case '[':
        ++found.containers;
        break;
      case ',':
        ++found.separators;
        break;
      case ':':
        ++found.members;
        break;
      default:
        break;
    }
  }
  return found;
}

// Stops at any byte that is not JSON whitespace, other control characters included, and leaves it
// to the next read to refuse.
void JSONReader::skipSpaceRun() {
  while (at_ < text_.size()) {
    char c = text_[at_];
    if (c != ' ' && c != '\n' && c != '\r' && c != '\t') return;
    ++at_;
  }
}

// Does not look at what follows the word: in "nullx" the x is left for the next separator or
// finish to refuse. Near the end of the text substr is merely shorter and compares unequal.
bool JSONReader::literal(std::string_view word) {
  if (failed_ || text_.substr(at_, word.size()) != word) return fail();
  at_ += word.size();
  return true;
}

bool JSONReader::null() {
  skipSpace();
  return literal("null");
}

// Any first byte but "t" is tried as "false", so a wrong value fails there.
bool JSONReader::boolean(bool& out) {
  skipSpace();
  out = at_ < text_.size() && text_[at_] == 't';
  return literal(out ? "true" : "false");
}

// A leading zero ends the integer part, so "012" yields the token "0" and leaves "12", which
// whatever reads the next separator refuses.
bool JSONReader::numberToken(std::string_view& token) {
  skipSpace();
  if (failed_) return false;
  const std::size_t start = at_, n = text_.size();
  auto digits = [&] {
    std::size_t first = at_;
    while (at_ < n && isDigit(text_[at_])) ++at_;
    return at_ > first;
  };
  if (at_ < n && text_[at_] == '-') ++at_;
  if (at_ < n && text_[at_] == '0') {
    ++at_;
  } else if (!digits()) {
    return fail();
  }
  if (at_ < n && text_[at_] == '.') {
    ++at_;
    if (!digits()) return fail();
  }
  if (at_ < n && (text_[at_] == 'e' || text_[at_] == 'E')) {
    ++at_;
    if (at_ < n && (text_[at_] == '+' || text_[at_] == '-')) ++at_;
    if (!digits()) return fail();
  }
  token = text_.substr(start, at_ - start);
  return true;
}

bool JSONReader::integer(std::int64_t& out) {
  std::string_view token;
  if (!numberToken(token)) return false;
  // "1.0" and "1e3" are valid tokens but fail here, as does a value past 64 bits.
  return parseWhole(token, out) || fail();
}

bool JSONReader::number(double& out) {
  std::string_view token;
  if (!numberToken(token)) return false;
  // Integers are held as such by the full decoder and converted when read as a number, but
  // for "-0", which keeps its sign; others, and integers past 64 bits, are read as doubles,
  // which must be finite.
  if (token == "-0") {
    out = -0.0;
    return true;
  }
  if (token.find_first_of(".eE") == std::string_view::npos) {
    std::int64_t whole = 0;
    std::uint64_t positive = 0;
    if (parseWhole(token, whole)) {
      out = static_cast<double>(whole);
      return true;
    }
    // Reached by integers above the signed range, such as 18446744073709551615.
    if (parseWhole(token, positive)) {
      out = static_cast<double>(positive);
      return true;
    }
  }
  // A number too small for a double is out of range for from_chars as well and fails like one too
  // large.
  return (parseWhole(token, out) && std::isfinite(out)) || fail();
}

// The cursor must already stand on the opening quote. Text is appended to `out`, which may hold
// part of the string after a failure.
bool JSONReader::readString(std::string* out) {
  if (failed_ || at_ >= text_.size() || text_[at_] != '"') return fail();
  ++at_;
  const std::size_t n = text_.size();
  std::size_t run = at_;  // the start of the bytes not yet copied
  auto flush = [&] {
    if (out) out->append(text_.data() + run, at_ - run);
  };
  const char* const begin = text_.data();
  for (;;) {
    at_ = static_cast<std::size_t>(findUnplain(begin + at_, begin + n) - begin);
    if (at_ >= n) return fail();
    const char c = text_[at_];
    if (c == '"') {
      flush();
      ++at_;
      return true;
    } else if (static_cast<unsigned char>(c) >= 0x80) {
      // A valid sequence stays in the current run and is copied with it later.
      std::size_t length = validUTF8Sequence(text_, at_);
      if (length == 0) return fail();
      at_ += length;
    } else if (c == '\\') {
      flush();
      if (at_ + 1 >= n) return fail();
      char escaped = text_[at_ + 1];
      at_ += 2;
      if (escaped == 'u') {
        int unit = hex4(text_, at_);
        // A low surrogate may not come first; a high one needs a second escape right behind it.
        if (unit < 0 || (unit >= 0xDC00 && unit <= 0xDFFF)) return fail();
        at_ += 4;
        std::uint32_t code = static_cast<std::uint32_t>(unit);
        if (unit >= 0xD800 && unit <= 0xDBFF) {
          int low = at_ + 1 < n && text_[at_] == '\\' && text_[at_ + 1] == 'u'
                        ? hex4(text_, at_ + 2)
                        : -1;
          if (low < 0xDC00 || low > 0xDFFF) return fail();
          at_ += 6;
          code = 0x10000 + ((code - 0xD800) << 10) + static_cast<std::uint32_t>(low - 0xDC00);
        }
        if (out) appendUTF8(*out, code);
      } else {
        // The two strings run in parallel: "n" is at index 5 in the first, and the newline at
        // index 5 in the second.
        static constexpr std::string_view kFrom = "\"\\/bfnrt", kTo = "\"\\/\b\f\n\r\t";
        std::size_t which = kFrom.find(escaped);
        if (which == std::string_view::npos) return fail();
        if (out) *out += kTo[which];
      }
      run = at_;
    } else {
      return fail();  // a control character
    }
  }
}

// Goes through text(), so it may overwrite the buffer behind a view that text() gave earlier.
// `out` is left alone on failure.
bool JSONReader::string(std::string& out) {
  std::string_view read;
  if (!text(read)) return false;
  out.assign(read);
  return true;
}

// readText has not moved the cursor when it calls this, so the string is read again from its
// opening quote. The view lasts until `buffer` is used again.
bool JSONReader::unescapeText(std::string& buffer, std::string_view& out) {
  buffer.clear();
  if (!readString(&buffer)) return false;
  out = buffer;
  return true;
}

// The depth is tested before it grows, so kMaxJSONDepth containers may be open at once and one
// more fails. This also bounds the recursion of skip.
bool JSONReader::open(char bracket) {
  skipSpace();
  if (failed_ || at_ >= text_.size() || text_[at_] != bracket || depth_ >= kMaxJSONDepth) {
    return fail();
  }
  ++at_;
  ++depth_;
  first_ = true;
  return true;
}

// The slow path of next, for a first item, whitespace, a closing bracket or an error. A first item
// consumes nothing, so in "[,1]" the comma is left for the value's reader to refuse; in "[1,]" the
// bracket after the comma meets the same end.
bool JSONReader::nextInFull(char close) {
  skipSpace();
  if (failed_ || at_ >= text_.size()) return fail();
  const char c = text_[at_];
  if (c == close) {
    ++at_;
    --depth_;
    first_ = false;  // the container just closed was an item of the one around it
    return false;
  }
  if (first_) {
    first_ = false;
    return true;
  }
  if (c != ',') return fail();
  ++at_;
  return true;
}

bool JSONReader::beginObject() {
  return open('{');
}

bool JSONReader::beginArray() {
  return open('[');
}

// On a miss the cursor returns to the key's opening quote, so that memberKey can read the key and
// report the missing colon.
bool JSONReader::colonAfter(std::size_t at) {
  const std::size_t key = at_;
  at_ = at;
  skipSpace();
  if (at_ < text_.size() && text_[at_] == ':') {
    ++at_;
    return true;
  }
  at_ = key;
  return false;
}

// Keys have a buffer of their own, so reading a string value does not disturb the key it belongs
// to.
bool JSONReader::memberKey(std::string_view& key) {
  if (!readText(keyBuffer_, key)) return false;
  skipSpace();
  if (at_ >= text_.size() || text_[at_] != ':') return fail();
  ++at_;
  return true;
}

bool JSONReader::skip() {
  switch (peek()) {
    case Kind::Null:
      return null();
    case Kind::Boolean: {
      bool value = false;
      return boolean(value);
    }
    case Kind::Number: {
      std::string_view token;
      return numberToken(token);
    }
    case Kind::String:
      return readString(nullptr);
    case Kind::Object: {
      if (!beginObject()) return false;
      std::string_view key;
      while (nextMember(key)) {
        if (!skip()) return false;
      }
      // The loop ends both at the closing brace and on a failure, and ok() tells them apart.
      return ok();
    }
    case Kind::Array:
      if (!beginArray()) return false;
      while (nextElement()) {
        if (!skip()) return false;
      }
      return ok();
    default:
      return fail();
  }
}

// The depth matters for text like "[1", where the cursor reaches the end with an array still open.
// A false result here does not mark the reader as failed.
bool JSONReader::finish() {
  skipSpace();
  return !failed_ && depth_ == 0 && at_ == text_.size();
}

}  // namespace orvex::sys
