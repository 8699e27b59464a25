/*
 * Gives requests header access that ignores case, and lets a transport with only a blocking
 * RoundTrip serve Start by wrapping the finished answer for wait.
 */
#include "sys/http.h"

#include <strings.h>

#include <memory>
#include <utility>

namespace orvex::sys {
namespace {

// Header names compare without regard to case, as HTTP defines them.
bool sameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

}  // namespace

// std::function needs a copyable callable, and a plain capture would be const inside the lambda;
// the shared pointer allows both copying and moving the answer out.
PendingResponse::PendingResponse(Result<HTTPResponse> ready)
    : wait_([answer = std::make_shared<Result<HTTPResponse>>(std::move(ready))] {
        return std::move(*answer);
      }) {}

PendingResponse Transport::Start(HTTPRequest request) {
  return PendingResponse(RoundTrip(std::move(request)));
}

void HTTPRequest::setHeader(const std::string& name, const std::string& value) {
  for (auto it = headers.begin(); it != headers.end();) {
    // Every match goes, so the new value is the only one and stands last.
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
