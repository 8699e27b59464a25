#include "cmd/sent_values.h"

#include <algorithm>
#include <optional>

#include <nlohmann/json.hpp>

#include "cmd/fatal.h"
#include "sys/json.h"

namespace orvex::cmd {
namespace {

// Values this short are no secrets worth hiding, and blotting them out would garble the rest
// of a message (a value "1" inside "line 12").
constexpr size_t kShortestHiddenValue = 4;
// How many times over a value may have been escaped as a JSON string on its way back.
constexpr int kEscapeLevels = 4;
constexpr std::string_view kMask = "***";

// Bytes that continue a word: a value next to one is part of a longer word ("errors" holds
// "error", "production-db" holds "production"), not a value of its own. Bytes of multi-byte
// UTF-8 characters count as letters.
bool isWordByte(char c) {
  auto b = static_cast<unsigned char>(c);
  return (b >= '0' && b <= '9') || (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || b == '_' ||
         b == '-' || b >= 0x80;
}

struct Hidden {
  std::vector<std::string> values;  // as sent
  std::vector<std::string> forms;   // as sent and escaped, longest first
};

Hidden hiddenFormsOf(const std::vector<std::string>& values) {
  Hidden hidden;
  for (const std::string& value : values) {
    if (value.size() < kShortestHiddenValue) continue;
    hidden.values.push_back(value);
    // A JSON body quoted inside the JSON of a failure text escapes the value twice over, and
    // a JSON writer may or may not escape "<", ">" and "&" (ours does).
    std::vector<std::string> forms = {value};
    for (int level = 1; level < kEscapeLevels; ++level) {
      std::vector<std::string> next;
      for (const std::string& form : forms) {
        for (std::string escaped :
             {sys::encodeJSON(sys::Json(form)),
              sys::Json(form).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)}) {
          next.push_back(escaped.substr(1, escaped.size() - 2));
        }
      }
      hidden.forms.insert(hidden.forms.end(), forms.begin(), forms.end());
      forms = std::move(next);
    }
    hidden.forms.insert(hidden.forms.end(), forms.begin(), forms.end());
  }
  // Longest first, so a value that holds another is hidden whole.
  std::sort(hidden.forms.begin(), hidden.forms.end(),
            [](const std::string& a, const std::string& b) {
              return a.size() != b.size() ? a.size() > b.size() : a < b;
            });
  hidden.forms.erase(std::unique(hidden.forms.begin(), hidden.forms.end()), hidden.forms.end());
  return hidden;
}

size_t sourcePrefixLength(std::string_view line);

// Plain text: each form that stands on its own is replaced, also one that a replacement forms
// with what surrounds it; each replacement shortens the text, so it ends. The "input: " start
// of a line is the platform's own.
std::string hidePlain(std::string text, const Hidden& hidden) {
  auto inSource = [&](size_t at, size_t end) {
    size_t line = text.rfind('\n', at == 0 ? 0 : at - 1);
    line = line == std::string::npos || at == 0 ? 0 : line + 1;
    return end <= line + sourcePrefixLength(std::string_view(text).substr(line));
  };
  for (const std::string& form : hidden.forms) {
    bool wordStart = isWordByte(form.front());
    bool wordEnd = isWordByte(form.back());
    for (size_t at = text.find(form); at != std::string::npos;) {
      size_t end = at + form.size();
      bool alone = (!wordStart || at == 0 || !isWordByte(text[at - 1])) &&
                   (!wordEnd || end == text.size() || !isWordByte(text[end]));
      if (!alone || inSource(at, end)) {
        at = text.find(form, at + 1);
        continue;
      }
      text.replace(at, form.size(), kMask);
      // Back far enough to see an occurrence the replacement now ends or forms.
      at = text.find(form, at >= form.size() ? at - form.size() : 0);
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
  Hidden hidden = hiddenFormsOf(values);
  if (hidden.forms.empty()) return std::string(message);
  if (size_t prefix = statusPrefixLength(message)) {
    return std::string(message.substr(0, prefix)) +
           hideText(std::string(message.substr(prefix)), hidden);
  }
  return hideText(std::string(message), hidden);
}

std::vector<std::string> valuesOf(const std::vector<sdk::EnvVar>& vars) {
  std::vector<std::string> values;
  values.reserve(vars.size());
  for (const sdk::EnvVar& var : vars) values.push_back(var.Value);
  return values;
}

void fatalWithout(const Error& error, const std::vector<std::string>& values) {
  Failure failure(withoutValues(error.message(), values), error.message());
  failure.setKeyRefused(error.detail<CredentialsRefused>() != nullptr);
  throw failure;
}

}  // namespace orvex::cmd
