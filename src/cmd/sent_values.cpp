#include "cmd/sent_values.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstddef>
#include <optional>

#include "cmd/fatal.h"
#include "sdk/records/services.h"
#include "sys/json.h"
#include "sys/json_reader.h"

namespace orvex::cmd {
namespace {

// Values this short are no secrets worth hiding, and blotting them out would garble the rest
// of a message (a value "1" inside "line 12").
constexpr size_t kShortestHiddenValue = 4;
// How many times over a value may have been escaped as a JSON string on its way back: a JSON
// body quoted inside the JSON of a failure text escapes it twice.
constexpr int kEscapeDepth = 3;
constexpr std::string_view kMask = "***";
// What a JSON writer puts in place of a byte that is no UTF-8.
constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// Bytes that continue a word: a value next to one is part of a longer word ("errors" holds
// "error", "production-db" holds "production"), not a value of its own. Bytes of multi-byte
// UTF-8 characters count as letters.
bool isWordByte(char c) {
  auto b = static_cast<unsigned char>(c);
  return (b >= '0' && b <= '9') || (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || b == '_' ||
         b == '-' || b >= 0x80;
}

// Whether the character that ends at `at` continues a word. In escaped text an escape stands
// for the character it spells: a value right after the escape \n or \u000a starts a line, one
// right after \u0078 is glued to an "x". A backslash that is itself escaped escapes nothing.
bool wordBefore(std::string_view text, size_t at) {
  auto escapes = [&](size_t backslash) {
    size_t run = 0;
    while (run <= backslash && text[backslash - run] == '\\') ++run;
    return run % 2 == 1;
  };
  auto hex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
  if (at >= 6 && text[at - 5] == 'u' && escapes(at - 6) &&
      std::all_of(text.begin() + static_cast<std::ptrdiff_t>(at - 4),
                  text.begin() + static_cast<std::ptrdiff_t>(at), hex)) {
    unsigned spelled = 0;
    std::from_chars(text.data() + at - 4, text.data() + at, spelled, 16);
    return spelled >= 0x80 || isWordByte(static_cast<char>(spelled));
  }
  if (at >= 2 && escapes(at - 2)) return false;  // \n, \t, \/ and the rest spell no letter
  return isWordByte(text[at - 1]);
}

bool isHexLetter(char c) {
  return (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

char otherCase(char c) {
  return static_cast<char>(c ^ 0x20);  // ASCII letters only
}

// The length of the character at `text[at]`: a UTF-8 sequence, or one byte that starts none.
size_t characterLength(std::string_view text, size_t at) {
  if (static_cast<unsigned char>(text[at]) < 0x80) return 1;
  size_t length = sys::validUTF8Sequence(text, at);
  return length == 0 ? 1 : length;
}

char32_t codePoint(std::string_view character) {
  auto byte = [&](size_t i) {
    return static_cast<char32_t>(static_cast<unsigned char>(character[i]));
  };
  switch (character.size()) {
    case 1:
      return byte(0);
    case 2:
      return (byte(0) & 0x1F) << 6 | (byte(1) & 0x3F);
    case 3:
      return (byte(0) & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
    default:
      return (byte(0) & 0x07) << 18 | (byte(1) & 0x3F) << 12 | (byte(2) & 0x3F) << 6 |
             (byte(3) & 0x3F);
  }
}

// The escapes of `code` in a JSON string: its short form where it has one, and \uXXXX (a
// surrogate pair past U+FFFF), written with lower-case hex digits; the matcher takes those in
// either case.
class Escapes {
 public:
  explicit Escapes(char32_t code) {
    constexpr std::string_view kShort = "\"\"\\\\//\bb\ff\nn\rr\tt";
    for (size_t i = 0; i < kShort.size(); i += 2) {
      if (static_cast<unsigned char>(kShort[i]) != code) continue;
      append("\\");
      append(kShort.substr(i + 1, 1));
      ++count_;
    }
    if (code < 0x10000) {
      appendUnit(static_cast<unsigned>(code));
    } else {
      unsigned offset = static_cast<unsigned>(code) - 0x10000;
      appendUnit(0xD800 + (offset >> 10));
      appendUnit(0xDC00 + (offset & 0x3FF));
    }
    ++count_;
  }
  size_t count() const { return count_; }
  std::string_view operator[](size_t i) const { return {text_[i].data(), size_[i]}; }

 private:
  void append(std::string_view part) {
    std::copy(part.begin(), part.end(), text_[count_].begin() + size_[count_]);
    size_[count_] += part.size();
  }
  void appendUnit(unsigned unit) {
    constexpr std::string_view kHex = "0123456789abcdef";
    append("\\u");
    for (int shift = 12; shift >= 0; shift -= 4) append(kHex.substr(unit >> shift & 0xF, 1));
  }

  std::array<std::array<char, 12>, 2> text_{};
  std::array<size_t, 2> size_{};
  size_t count_ = 0;
};

// Where the spellings of a value in `text` end. A value spelled once is each of its characters
// as it is or in one of its escapes; spelled again, each character of that spelling the same
// way; and so on up to the depth asked for. So "ä" is found as "ä", "\u00e4", "\u00E4",
// "\\u00e4", "\u005cu00e4" and the rest, without a list of every variant of the whole value.
class Spellings {
 public:
  explicit Spellings(std::string_view text) : text_(text) {}

  // Adds to `out` the ends of the spellings at `depth` of the characters of `bytes` that start
  // at `at`, each end once. In an escape (`escape`), the letters of its hex digits may come in
  // either case.
  void ends(std::string_view bytes, bool escape, int depth, size_t at, std::vector<size_t>& out) {
    bool hexDigits = escape && bytes.size() > 1 && bytes[1] == 'u';
    // A pair of buffers per depth: a character's escapes are matched one depth lower.
    std::vector<size_t>& starts = scratch_[depth][0];
    std::vector<size_t>& next = scratch_[depth][1];
    starts.assign(1, at);
    for (size_t i = 0; i < bytes.size() && !starts.empty();) {
      size_t length = characterLength(bytes, i);
      std::string_view character = bytes.substr(i, length);
      i += length;
      next.clear();
      for (size_t start : starts) {
        spell(character, hexDigits && isHexLetter(character[0]), depth, start, next);
      }
      std::sort(next.begin(), next.end());
      next.erase(std::unique(next.begin(), next.end()), next.end());
      starts.swap(next);
    }
    out.insert(out.end(), starts.begin(), starts.end());
  }

 private:
  void spell(std::string_view character, bool anyCase, int depth, size_t at,
             std::vector<size_t>& out) {
    if (at + character.size() <= text_.size()) {
      std::string_view here = text_.substr(at, character.size());
      if (here == character || (anyCase && here[0] == otherCase(character[0]))) {
        out.push_back(at + character.size());
      }
    }
    if (depth == 0 || at >= text_.size()) return;
    bool valid = character.size() > 1 || static_cast<unsigned char>(character[0]) < 0x80;
    if (!valid) {
      // Escaped once, a byte that is no UTF-8 is the replacement character, at the same depth.
      spell(kReplacementCharacter, false, depth, at, out);
      return;
    }
    // Every escape starts with a backslash, however often it was escaped.
    if (text_[at] != '\\') return;
    auto escapesOf = [&](char32_t code) {
      Escapes escapes(code);
      for (size_t i = 0; i < escapes.count(); ++i) ends(escapes[i], true, depth - 1, at, out);
    };
    escapesOf(codePoint(character));
    if (anyCase) escapesOf(static_cast<unsigned char>(otherCase(character[0])));
  }

  std::string_view text_;
  std::array<std::array<std::vector<size_t>, 2>, kEscapeDepth + 1> scratch_;
};

struct Hidden {
  std::vector<std::string> values;  // as sent, longest first
};

Hidden hiddenValuesOf(const std::vector<std::string>& values) {
  Hidden hidden;
  for (const std::string& value : values) {
    if (value.size() >= kShortestHiddenValue) hidden.values.push_back(value);
  }
  // Longest first, so a value that holds another is hidden whole.
  std::sort(hidden.values.begin(), hidden.values.end(),
            [](const std::string& a, const std::string& b) {
              return a.size() != b.size() ? a.size() > b.size() : a < b;
            });
  hidden.values.erase(std::unique(hidden.values.begin(), hidden.values.end()), hidden.values.end());
  return hidden;
}

size_t sourcePrefixLength(std::string_view line);

// The "input: " start of the line each position of a text is on, for positions taken in
// ascending order.
class SourcePrefixes {
 public:
  explicit SourcePrefixes(std::string_view text) : text_(text) { enterLine(0); }
  // Whether a span from `at` to `end` lies within its line's start.
  bool holds(size_t at, size_t end) {
    if (at > lineEnd_) enterLine(text_.rfind('\n', at - 1) + 1);
    return end <= prefixEnd_;
  }

 private:
  void enterLine(size_t start) {
    lineEnd_ = text_.find('\n', start);
    prefixEnd_ = start + sourcePrefixLength(text_.substr(start));
  }
  std::string_view text_;
  size_t lineEnd_ = 0;
  size_t prefixEnd_ = 0;
};

// `text` with each spelling of `value` that stands on its own replaced, in one pass.
std::string hideValue(const std::string& text, const std::string& value) {
  bool wordStart = isWordByte(value.front());
  bool wordEnd = isWordByte(value.back());
  Spellings spellings(text);
  SourcePrefixes sources(text);
  std::vector<size_t> ends;
  std::string out;
  size_t copied = 0;
  for (size_t at = 0; at < text.size();) {
    // A spelling starts with the value's first byte, a backslash or a replacement character;
    // after a replacement, the mask ends no word.
    char first = text[at];
    bool candidate = first == value.front() || first == '\\' || first == kReplacementCharacter[0];
    bool startAlone =
        !wordStart || at == 0 || (at == copied && copied > 0) || !wordBefore(text, at);
    std::optional<size_t> whole;
    if (candidate && startAlone) {
      ends.clear();
      spellings.ends(value, false, kEscapeDepth, at, ends);
      for (auto end = ends.rbegin(); end != ends.rend() && !whole; ++end) {
        bool endAlone = !wordEnd || *end == text.size() || !isWordByte(text[*end]);
        if (endAlone && !sources.holds(at, *end)) whole = *end;
      }
    }
    if (!whole) {
      ++at;
      continue;
    }
    out.append(text, copied, at - copied);
    out += kMask;
    copied = at = *whole;
  }
  if (copied == 0) return text;
  out.append(text, copied);
  return out;
}

// Plain text: each spelling of a value that stands on its own is replaced, longest value first.
// The mask can form a new spelling with what surrounds it ("x*" + "***" makes "x***") only for
// a value that holds "*": such a value is looked for again until none is left; each
// replacement shortens the text (a spelling is never shorter than the value), so it ends.
std::string hidePlain(std::string text, const Hidden& hidden) {
  for (const std::string& value : hidden.values) {
    bool formsAgain = value.find('*') != std::string::npos;
    for (bool changed = true; changed;) {
      std::string shown = hideValue(text, value);
      changed = formsAgain && shown.size() != text.size();
      text = std::move(shown);
    }
  }
  return text;
}

std::optional<std::string> hideJSON(std::string_view text, const Hidden& hidden);

// The content of a JSON string, or any text: a whole value goes; JSON text is walked; anything
// else is plain text.
std::string hideText(const std::string& text, const Hidden& hidden) {
  if (std::find(hidden.values.begin(), hidden.values.end(), text) != hidden.values.end()) {
    return std::string(kMask);
  }
  if (std::optional<std::string> walked = hideJSON(text, hidden)) return *walked;
  return hidePlain(text, hidden);
}

// `text`, a JSON object or array, with its string values hidden, a number equal to a value
// written as the string "***", and everything else (keys, true, false and null included) byte
// for byte as it was; nothing when `text` is no JSON object or array.
std::optional<std::string> hideJSON(std::string_view text, const Hidden& hidden) {
  size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos || (text[first] != '{' && text[first] != '[')) {
    return std::nullopt;
  }
  if (!sys::decodeJSON(text)) return std::nullopt;
  // The text is valid JSON, so a scan that only tells keys from values suffices.
  std::string out;
  out.reserve(text.size());
  std::vector<bool> inObject;
  bool expectKey = false;
  for (size_t i = 0; i < text.size();) {
    char c = text[i];
    if (c != '"') {
      if (c == '{' || c == '[') {
        inObject.push_back(c == '{');
        expectKey = c == '{';
      } else if (c == '}' || c == ']') {
        inObject.pop_back();
      } else if (c == ',') {
        expectKey = !inObject.empty() && inObject.back();
      } else if (c == ':') {
        expectKey = false;
      } else if (c == '-' || (c >= '0' && c <= '9')) {
        size_t end = text.find_first_not_of("0123456789+-.eE", i);
        std::string_view number = text.substr(i, end - i);
        bool whole =
            std::find(hidden.values.begin(), hidden.values.end(), number) != hidden.values.end();
        out += whole ? "\"***\"" : std::string(number);
        i = end;
        continue;
      }
      out += c;
      ++i;
      continue;
    }
    size_t end = i + 1;
    while (text[end] != '"') end += text[end] == '\\' ? 2 : 1;
    ++end;
    std::string_view token = text.substr(i, end - i);
    i = end;
    if (expectKey) {
      out += token;
      continue;
    }
    std::string content = sys::parseJSON(token).get<std::string>();
    std::string shown = hideText(content, hidden);
    out += shown == content ? std::string(token) : sys::encodeJSON(sys::Json(shown));
  }
  return out;
}

// The length of a "returned error N: " start, or 0.
size_t statusPrefixLength(std::string_view text) {
  constexpr std::string_view kStart = "returned error ";
  if (text.substr(0, kStart.size()) != kStart) return 0;
  size_t i = kStart.size();
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  if (i == kStart.size() || text.substr(i, 2) != ": ") return 0;
  return i + 2;
}

// The length of an "input: " or "input:LINE: " start of a platform error line, or 0.
size_t sourcePrefixLength(std::string_view line) {
  constexpr std::string_view kSource = "input";
  if (line.substr(0, kSource.size()) != kSource) return 0;
  size_t i = kSource.size();
  if (i < line.size() && line[i] == ':' && i + 1 < line.size() && line[i + 1] != ' ') {
    size_t digits = ++i;
    while (i < line.size() && line[i] >= '0' && line[i] <= '9') ++i;
    if (i == digits) return 0;
  }
  return line.substr(i, 2) == ": " ? i + 2 : 0;
}

}  // namespace

std::string withoutValues(std::string_view message, const std::vector<std::string>& values) {
  Hidden hidden = hiddenValuesOf(values);
  if (hidden.values.empty()) return std::string(message);
  if (size_t prefix = statusPrefixLength(message)) {
    return std::string(message.substr(0, prefix)) +
           hideText(std::string(message.substr(prefix)), hidden);
  }
  return hideText(std::string(message), hidden);
}

std::vector<std::string> valuesOf(const std::vector<sdk::EnvVar>& vars) {
  std::vector<std::string> values;
  values.reserve(vars.size());
  for (const sdk::EnvVar& var : vars) values.emplace_back(var.Value);
  return values;
}

void fatalWithout(const Error& error, const std::vector<std::string>& values) {
  Failure failure(withoutValues(error.message(), values), error.message());
  failure.setKeyRefused(error.detail<CredentialsRefused>() != nullptr);
  throw failure;
}

}  // namespace orvex::cmd
