#include "sys/http.h"

#include <strings.h>

namespace orvex::sys {
namespace {

// Header names compare without regard to case, as HTTP defines them.
bool sameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

}  // namespace

void HTTPRequest::setHeader(const std::string& name, const std::string& value) {
  for (auto it = headers.begin(); it != headers.end();) {
    it = sameName(it->first, name) ? headers.erase(it) : it + 1;
  }
  headers.emplace_back(name, value);
}

const std::string* HTTPRequest::header(const std::string& name) const {
  for (const auto& [key, value] : headers) {
    if (sameName(key, name)) return &value;
  }
  return nullptr;
}

}  // namespace orvex::sys
