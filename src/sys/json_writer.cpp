#include "sys/json_writer.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ostream>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "sys/bytes.h"
#include "sys/json.h"
#include "sys/json_reader.h"

namespace orvex::sys {

void appendJSONFloat(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  // The shortest digits come from the scientific form; the plain form is laid out from them
  // here, since the library's own plain form writes every binary digit of a large value
  // ("123456789012345683968" where "123456789012345680000" reads back the same).
  char buffer[64];
  auto written =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  std::string_view text(buffer, static_cast<std::size_t>(written.ptr - buffer));
  const std::size_t e = text.find('e');
  std::string_view mantissa = text.substr(0, e), exponentText = text.substr(e + 1);
  const bool negativeExponent = exponentText.front() == '-';
  int exponent = 0;
  std::from_chars(exponentText.data() + 1, exponentText.data() + exponentText.size(), exponent);
  if (negativeExponent) exponent = -exponent;
  const double magnitude = std::fabs(value);
  if (magnitude != 0 && (magnitude < 1e-6 || magnitude >= 1e21)) {
    out += mantissa;
    out += negativeExponent ? "e-" : "e+";
    out += std::to_string(negativeExponent ? -exponent : exponent);
    return;
  }
  if (mantissa.front() == '-') {
    out += '-';
    mantissa.remove_prefix(1);
  }
  std::string digits(mantissa.substr(0, 1));
  if (mantissa.size() > 2) digits += mantissa.substr(2);  // past the point
  if (exponent < 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-exponent - 1), '0');
    out += digits;
    return;
  }
  const auto whole = static_cast<std::size_t>(exponent) + 1;
  if (digits.size() <= whole) {
    out += digits;
    out.append(whole - digits.size(), '0');
  } else {
    out.append(digits, 0, whole);
    out += '.';
    out.append(digits, whole);
  }
}

namespace {

// The bytes a string holds that are written as they are: printable ASCII and DEL, less the
// quote and backslash, which are escaped, and "<", ">" and "&", which the encoder writes as
// \u escapes so the text is safe to embed in HTML.
constexpr std::array<bool, 256> kVerbatim = [] {
  std::array<bool, 256> verbatim{};
  for (int byte = 0x20; byte < 0x80; ++byte) verbatim[static_cast<std::size_t>(byte)] = true;
  // Bytes from 0x80 up are false as well, which ends a run so that appendString can check them as
  // UTF-8.
  for (unsigned char c : std::string_view("\"\\<>&")) verbatim[c] = false;
  return verbatim;
}();

// Bytes at the start of `text` written as they are. Plain text is checked sixteen bytes a step
// where the processor has SSE2 (a short text as two overlapping halves), a byte a step
// elsewhere and after the first byte to escape.
[[gnu::always_inline]] inline std::size_t verbatimPrefix(std::string_view text) {
  const char* const p = text.data();
  const std::size_t n = text.size();
  std::size_t i = 0;
#if defined(__SSE2__)
  // The positions in `block` of bytes to escape or check: below 0x20 or from 0x80 on (both
  // below 0x20 as signed bytes) and the five escaped characters.
  auto special = [](__m128i block) {
    __m128i hit = _mm_cmplt_epi8(block, _mm_set1_epi8(0x20));
    for (char c : {'"', '\\', '<', '>', '&'}) {
      hit = _mm_or_si128(hit, _mm_cmpeq_epi8(block, _mm_set1_epi8(c)));
    }
    return static_cast<unsigned>(_mm_movemask_epi8(hit));
  };
  auto load = [](const char* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); };
  // A block of `half` bytes at `at` and `half` at `at + n - half` (they overlap for n < 2 half).
  auto halves = [&](std::size_t half) {
    std::uint64_t low = 0, high = 0;
    std::memcpy(&low, p, half);
    std::memcpy(&high, p + n - half, half);
    const unsigned mask =
        special(_mm_set_epi64x(static_cast<long long>(high), static_cast<long long>(low)));
    // Bytes past `half` in each half are zero, which counts as special: only the first `half`
    // bits of each half of the mask matter.
    const unsigned full = (1u << half) - 1;
    if ((mask & full) != 0) return static_cast<std::size_t>(__builtin_ctz(mask & full));
    if ((mask >> 8 & full) != 0) {
      return n - half + static_cast<std::size_t>(__builtin_ctz(mask >> 8 & full));
    }
    return n;
  };
  if (n >= 16) {
    for (; i + 16 <= n; i += 16) {
      if (unsigned mask = special(load(p + i)))
        return i + static_cast<std::size_t>(__builtin_ctz(mask));
    }
    if (i == n) return n;
    // The last bytes as a block that overlaps the ones checked, which hold nothing special.
    const unsigned mask = special(load(p + n - 16));
    return mask == 0 ? n : n - 16 + static_cast<std::size_t>(__builtin_ctz(mask));
  }
  if (n >= 8) return halves(8);
  if (n >= 4) return halves(4);
#endif
  while (i < n && kVerbatim[static_cast<unsigned char>(p[i])]) ++i;
  return i;
}

}  // namespace

JSONWriter::JSONWriter(std::ostream& out, int indent)
    : out_(out), buffer_(new char[kChunk]), indent_(indent) {}

void JSONWriter::flush() {
  out_.write(buffer_.get(), static_cast<std::streamsize>(size_));
  size_ = 0;
}

// The old buffer can be dropped when a larger one is needed, as flush() has just emptied it. The
// pointer holds only until the next call, which may flush or replace the buffer.
char* JSONWriter::room(std::size_t bytes) {
  if (size_ + bytes > capacity_) {
    flush();
    if (bytes > capacity_) {
      buffer_.reset(new char[bytes]);
      capacity_ = bytes;
    }
  }
  return buffer_.get() + size_;
}

void JSONWriter::put(std::string_view text) {
  std::memcpy(room(text.size()), text.data(), text.size());
  size_ += text.size();
}

namespace {

// A line feed and the spaces of a margin, copied whole for margins up to kMargins.
constexpr std::size_t kMargins = 63;
constexpr std::array<char, kMargins + 1> kNewLine = [] {
  std::array<char, kMargins + 1> text{};
  text.fill(' ');
  text[0] = '\n';
  return text;
}();

}  // namespace

char* JSONWriter::newLine(char* p, std::size_t margin) {
  if (margin <= kMargins) {
    std::memcpy(p, kNewLine.data(), kNewLine.size());
  } else {
    *p = '\n';
    std::memset(p + 1, ' ', margin);
  }
  return p + 1 + margin;
}

std::size_t JSONWriter::margin() const {
  return indent_ >= 0 ? empty_.size() * static_cast<std::size_t>(indent_) : 0;
}

char* JSONWriter::separate(char* p, std::size_t margin) {
  if (empty_.back() != 0) {
    empty_.back() = 0;
  } else {
    *p++ = ',';
  }
  return indent_ >= 0 ? newLine(p, margin) : p;
}

void JSONWriter::item() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (empty_.empty()) return;
  const std::size_t margin = this->margin();
  size_ = static_cast<std::size_t>(separate(room(margin + 2 + kMargins), margin) - buffer_.get());
}

void JSONWriter::open(char bracket) {
  item();
  *room(1) = bracket;
  ++size_;
  empty_.push_back(1);
}

void JSONWriter::close(char bracket) {
  const bool empty = empty_.back() != 0;
  empty_.pop_back();
  const std::size_t margin = this->margin();
  char* p = room(margin + 2 + kMargins);
  if (!empty && indent_ >= 0) p = newLine(p, margin);
  *p++ = bracket;
  size_ = static_cast<std::size_t>(p - buffer_.get());
}

void JSONWriter::beginObject() {
  open('{');
}

void JSONWriter::endObject() {
  close('}');
}

void JSONWriter::beginArray() {
  open('[');
}

void JSONWriter::endArray() {
  close(']');
}

void JSONWriter::key(std::string_view name) {
  if (afterKey_ || empty_.empty() || verbatimPrefix(name) != name.size()) {
    item();
    appendString(name);
    put(indent_ >= 0 ? ": " : ":");
  } else {
    // A member's key with nothing to escape, as every record's is: the separator, the margin,
    // the quoted name and the colon in one piece.
    const std::size_t margin = this->margin();
    char* p = separate(room(margin + name.size() + 6 + kMargins), margin);
    *p++ = '"';
    p = copyBytes(p, name);
    *p++ = '"';
    *p++ = ':';
    if (indent_ >= 0) *p++ = ' ';
    size_ = static_cast<std::size_t>(p - buffer_.get());
  }
  afterKey_ = true;
}

void JSONWriter::string(std::string_view text) {
  item();
  appendString(text);
}

template <typename Integer>
void JSONWriter::whole(Integer value) {
  item();
  char* p = room(24);
  size_ = static_cast<std::size_t>(std::to_chars(p, p + 24, value).ptr - buffer_.get());
}

void JSONWriter::integer(std::int64_t value) {
  whole(value);
}

void JSONWriter::unsignedInteger(std::uint64_t value) {
  whole(value);
}

void JSONWriter::number(double value) {
  item();
  std::string text;
  appendJSONFloat(text, value);
  put(text);
}

void JSONWriter::boolean(bool value) {
  item();
  put(value ? "true" : "false");
}

void JSONWriter::null() {
  item();
  put("null");
}

void JSONWriter::appendString(std::string_view text) {
  // Each byte takes at most 6 (a \u escape), and so does each replaced by U+FFFD.
  char* const start = room(text.size() * 6 + 2);
  char* p = start;
  *p++ = '"';
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    // Runs of bytes written as they are, most of the text, are found first and copied whole.
    const std::size_t run = i + verbatimPrefix(text.substr(i));
    p = copyBytes(p, text.substr(i, run - i));
    i = run;
    if (i >= n) break;
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      std::size_t length = validUTF8Sequence(text, i);
      if (length == 0) {
        // As appendValidUTF8 repairs it: U+FFFD for this byte alone.
        std::memcpy(p, kReplacementCharacter.data(), kReplacementCharacter.size());
        p += kReplacementCharacter.size();
        ++i;
        continue;
      }
      std::memcpy(p, text.data() + i, length);
      p += length;
      i += length;
      continue;
    }
    std::string_view escape;
    switch (c) {
      case '"':
        escape = "\\\"";
        break;
      case '\\':
        escape = "\\\\";
        break;
      case '<':
        escape = "\\u003c";
        break;
      case '>':
        escape = "\\u003e";
        break;
      case '&':
        escape = "\\u0026";
        break;
      case '\b':
        escape = "\\b";
        break;
      case '\t':
        escape = "\\t";
        break;
      case '\n':
        escape = "\\n";
        break;
      case '\f':
        escape = "\\f";
        break;
      case '\r':
        escape = "\\r";
        break;
      default: {
        static constexpr char kHex[] = "0123456789abcdef";
        const char code[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
        std::memcpy(p, code, sizeof code);
        p += sizeof code;
        ++i;
        continue;
      }
    }
    std::memcpy(p, escape.data(), escape.size());
    p += escape.size();
    ++i;
  }
  *p++ = '"';
  size_ += static_cast<std::size_t>(p - start);
}

}  // namespace orvex::sys
