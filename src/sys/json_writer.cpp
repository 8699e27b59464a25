#include "sys/json_writer.h"

#include <array>
#include <charconv>
#include <cmath>
#include <ostream>

#include "sys/json.h"
#include "sys/json_reader.h"

namespace orvex::sys {

void appendJSONFloat(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  double magnitude = std::fabs(value);
  bool exponent = magnitude != 0 && (magnitude < 1e-6 || magnitude >= 1e21);
  char buffer[400];
  auto written = std::to_chars(buffer, buffer + sizeof buffer, value,
                               exponent ? std::chars_format::scientific : std::chars_format::fixed);
  std::string_view text(buffer, static_cast<size_t>(written.ptr - buffer));
  // A one-digit exponent is written without its leading zero: "e-07" becomes "e-7".
  size_t n = text.size();
  if (exponent && n >= 4 && text[n - 4] == 'e' && text[n - 3] == '-' && text[n - 2] == '0') {
    out += text.substr(0, n - 2);
    out += text[n - 1];
    return;
  }
  out += text;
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

JSONWriter::JSONWriter(std::ostream& out, int indent) : out_(out), indent_(indent) {
  buffer_.reserve(kChunk + 1024);
}

void JSONWriter::flush() {
  out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
  buffer_.clear();
}

void JSONWriter::item() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (empty_.empty()) return;
  if (empty_.back() != 0) {
    empty_.back() = 0;
    if (indent_ >= 0) buffer_ += '\n';
  } else {
    buffer_ += indent_ >= 0 ? ",\n" : ",";
  }
  if (indent_ >= 0) buffer_.append(empty_.size() * static_cast<std::size_t>(indent_), ' ');
}

void JSONWriter::open(char bracket) {
  item();
  buffer_ += bracket;
  empty_.push_back(1);
}

void JSONWriter::close(char bracket) {
  const bool empty = empty_.back() != 0;
  empty_.pop_back();
  if (!empty && indent_ >= 0) {
    buffer_ += '\n';
    buffer_.append(empty_.size() * static_cast<std::size_t>(indent_), ' ');
  }
  buffer_ += bracket;
  done();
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
  buffer_ += indent_ >= 0 ? ": " : ":";
  afterKey_ = true;
}

void JSONWriter::string(std::string_view text) {
  item();
  appendString(text);
  done();
}

void JSONWriter::integer(std::int64_t value) {
  item();
  char digits[24];
  auto written = std::to_chars(digits, digits + sizeof digits, value);
  buffer_.append(digits, written.ptr);
  done();
}

void JSONWriter::number(double value) {
  item();
  appendJSONFloat(buffer_, value);
  done();
}

void JSONWriter::boolean(bool value) {
  item();
  buffer_ += value ? "true" : "false";
  done();
}

void JSONWriter::null() {
  item();
  buffer_ += "null";
  done();
}

void JSONWriter::appendString(std::string_view text) {
  const std::size_t start = buffer_.size();
  buffer_ += '"';
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    std::size_t run = i;
    while (run < n && kVerbatim[static_cast<unsigned char>(text[run])]) ++run;
    buffer_.append(text.data() + i, run - i);
    i = run;
    if (i >= n) break;
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      std::size_t length = validUTF8Sequence(text, i);
      if (length == 0) {
        // Invalid UTF-8 is rare: the encoder's own replacement of it is used as it is.
        buffer_.resize(start);
        buffer_ += encodeJSON(Json(std::string(text)));
        return;
      }
      buffer_.append(text.data() + i, length);
      i += length;
      continue;
    }
    switch (c) {
      case '"':
        buffer_ += "\\\"";
        break;
      case '\\':
        buffer_ += "\\\\";
        break;
      case '<':
        buffer_ += "\\u003c";
        break;
      case '>':
        buffer_ += "\\u003e";
        break;
      case '&':
        buffer_ += "\\u0026";
        break;
      case '\b':
        buffer_ += "\\b";
        break;
      case '\t':
        buffer_ += "\\t";
        break;
      case '\n':
        buffer_ += "\\n";
        break;
      case '\f':
        buffer_ += "\\f";
        break;
      case '\r':
        buffer_ += "\\r";
        break;
      default: {
        static constexpr char kHex[] = "0123456789abcdef";
        const char escape[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
        buffer_.append(escape, sizeof escape);
      }
    }
    ++i;
  }
  buffer_ += '"';
}

}  // namespace orvex::sys
