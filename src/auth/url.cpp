/*
 * Splits absolute URLs and converts between query strings and key-value lists. Parsing cuts the
 * raw text at its separators first and decodes the pieces afterwards, while encoding escapes each
 * piece before joining them. Malformed URLs and escapes are reported as nullopt, but a malformed
 * query pair is just left out.
 */
#include "auth/url.h"

#include <algorithm>
#include <cctype>

namespace orvex::auth {
namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool isUnreserved(unsigned char c) {
  return std::isalnum(c) != 0 || c == '-' || c == '_' || c == '.' || c == '~';
}

bool isControl(unsigned char c) {
  return c < 0x20 || c == 0x7f;
}

bool validScheme(std::string_view scheme) {
  // The cast to unsigned char matters here and below: the character functions are undefined for
  // negative values, which a plain char can hold.
  if (scheme.empty() || std::isalpha(static_cast<unsigned char>(scheme[0])) == 0) return false;
  return std::all_of(scheme.begin(), scheme.end(), [](char ch) {
    auto c = static_cast<unsigned char>(ch);
    return std::isalnum(c) != 0 || c == '+' || c == '-' || c == '.';
  });
}

// host, host:port, [v6]:port; no user information, no spaces.
bool validAuthority(std::string_view authority) {
  if (authority.find('@') != std::string_view::npos) return false;
  std::string_view host = authority;
  std::string_view port;
  if (!authority.empty() && authority[0] == '[') {
    size_t close = authority.find(']');
    if (close == std::string_view::npos) return false;
    host = authority.substr(1, close - 1);
    std::string_view rest = authority.substr(close + 1);
    if (!rest.empty()) {
      if (rest[0] != ':') return false;
      port = rest.substr(1);
    }
    // Brackets admit only hex digits, colons and dots, so "[::1]:80" passes with host "::1" and
    // port "80".
    if (!std::all_of(host.begin(), host.end(), [](char c) {
          return std::isxdigit(static_cast<unsigned char>(c)) != 0 || c == ':' || c == '.';
        })) {
      return false;
    }
  } else {
    // Splits at the last colon. An unbracketed "::1" leaves ":" as its host, which the loop below
    // rejects.
    size_t colon = authority.rfind(':');
    if (colon != std::string_view::npos) {
      host = authority.substr(0, colon);
      port = authority.substr(colon + 1);
    }
    for (char ch : host) {
      auto c = static_cast<unsigned char>(ch);
      bool ok = isUnreserved(c) || c == '%' || c == '!' || c == '$' || c == '&' || c == '\'' ||
                c == '(' || c == ')' || c == '*' || c == '+' || c == ',' || c == ';' || c == '=' ||
                c >= 0x80;
      if (!ok) return false;
    }
  }
  // An absent or empty port passes, since all_of is true for an empty range.
  return std::all_of(port.begin(), port.end(),
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

}  // namespace

std::optional<std::string> percentDecode(std::string_view text, bool plusIsSpace) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '%') {
      // Two characters must follow the "%": in "a%4" the index is 1, and 1 + 2 reaches the size 3,
      // so the text is refused.
      if (i + 2 >= text.size()) return std::nullopt;
      int high = hexValue(text[i + 1]);
      int low = hexValue(text[i + 2]);
      if (high < 0 || low < 0) return std::nullopt;
      // "%2F" gives 2 * 16 + 15 = 47, the slash.
      out += static_cast<char>(high * 16 + low);
      i += 2;
    } else if (c == '+' && plusIsSpace) {
      out += ' ';
    } else {
      out += c;
    }
  }
  return out;
}

std::string queryEscape(std::string_view text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  // Works byte by byte, so a multi-byte UTF-8 character becomes several escapes.
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    if (isUnreserved(c)) {
      out += ch;
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0x0f];
    }
  }
  return out;
}

QueryParams parseQuery(std::string_view query) {
  QueryParams params;
  while (!query.empty()) {
    size_t amp = query.find('&');
    // Without a "&", substr() with npos takes all that is left, and the next line then empties
    // `query` to end the loop.
    std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
    if (pair.empty()) continue;
    size_t eq = pair.find('=');
    std::string_view rawKey = pair.substr(0, eq);
    // Only the first "=" separates: "a=b=c" has the value "b=c", and a lone "a" has an empty
    // value.
    std::string_view rawValue = eq == std::string_view::npos ? "" : pair.substr(eq + 1);
    if (rawKey.find(';') != std::string_view::npos) continue;
    // Decoding after the split keeps an escaped "%26" or "%3D" as data instead of a separator.
    auto key = percentDecode(rawKey, true);
    auto value = percentDecode(rawValue, true);
    if (!key || !value) continue;
    params.emplace_back(std::move(*key), std::move(*value));
  }
  return params;
}

std::string firstValue(const QueryParams& params, std::string_view key) {
  for (const auto& [k, v] : params) {
    if (k == key) return v;
  }
  return "";
}

std::string encodeQuery(QueryParams params) {
  // Sorts the function's own copy; the stable sort is what keeps repeated keys in their given
  // order.
  std::stable_sort(params.begin(), params.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string out;
  for (const auto& [key, value] : params) {
    // Even an empty pair writes "=", so `out` is empty for the first pair only.
    if (!out.empty()) out += '&';
    out += queryEscape(key);
    out += '=';
    out += queryEscape(value);
  }
  return out;
}

std::optional<ParsedURL> parseAbsoluteURL(std::string_view text) {
  if (std::any_of(text.begin(), text.end(),
                  [](char c) { return isControl(static_cast<unsigned char>(c)); })) {
    return std::nullopt;
  }
  size_t sep = text.find("://");
  if (sep == std::string_view::npos) return std::nullopt;
  ParsedURL url;
  url.scheme = std::string(text.substr(0, sep));
  if (!validScheme(url.scheme)) return std::nullopt;
  std::string_view rest = text.substr(sep + 3);
  if (size_t hash = rest.find('#'); hash != std::string_view::npos) rest = rest.substr(0, hash);
  if (size_t question = rest.find('?'); question != std::string_view::npos) {
    url.rawQuery = std::string(rest.substr(question + 1));
    rest = rest.substr(0, question);
  }
  size_t slash = rest.find('/');
  std::string_view authority = rest.substr(0, slash);
  if (!validAuthority(authority)) return std::nullopt;
  url.host = std::string(authority);
  url.path = slash == std::string_view::npos ? "" : std::string(rest.substr(slash));
  if (url.path.find(' ') != std::string::npos) return std::nullopt;
  return url;
}

}  // namespace orvex::auth
