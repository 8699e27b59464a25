#include "sys/json_writer.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ostream>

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
  for (unsigned char c : std::string_view("\"\\<>&")) verbatim[c] = false;
  return verbatim;
}();

}  // namespace

JSONWriter::JSONWriter(std::ostream& out, int indent)
    : out_(out), buffer_(new char[kChunk]), indent_(indent) {}

void JSONWriter::flush() {
  out_.write(buffer_.get(), static_cast<std::streamsize>(size_));
  size_ = 0;
}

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

void JSONWriter::item() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (empty_.empty()) return;
  const std::size_t margin = indent_ >= 0 ? empty_.size() * static_cast<std::size_t>(indent_) : 0;
  char* p = room(margin + 2);
  if (empty_.back() != 0) {
    empty_.back() = 0;
  } else {
    *p++ = ',';
  }
  if (indent_ >= 0) {
    *p++ = '\n';
    std::memset(p, ' ', margin);
    p += margin;
  }
  size_ = static_cast<std::size_t>(p - buffer_.get());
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
  const std::size_t margin = indent_ >= 0 ? empty_.size() * static_cast<std::size_t>(indent_) : 0;
  char* p = room(margin + 2);
  if (!empty && indent_ >= 0) {
    *p++ = '\n';
    std::memset(p, ' ', margin);
    p += margin;
  }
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
  item();
  appendString(name);
  put(indent_ >= 0 ? ": " : ":");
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
    std::size_t run = i;
    while (run < n && kVerbatim[static_cast<unsigned char>(text[run])]) ++run;
    std::memcpy(p, text.data() + i, run - i);
    p += run - i;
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
