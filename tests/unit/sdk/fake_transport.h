// A transport for SDK tests: answers only the requests a test told it to expect, in order, and
// records what was sent. Any other request fails the test; answers left unused at the end fail
// it too.
#pragma once

#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sys/http.h"
#include "sys/json.h"

namespace orvex::sdk::testing {

class FakeTransport : public sys::Transport {
 public:
  ~FakeTransport() override {
    EXPECT_TRUE(answers_.empty()) << answers_.size() << " expected request(s) never made";
  }

  // The next request gets this status and body.
  void expect(int status, std::string body) {
    answers_.push_back({sys::HTTPResponse{status, std::move(body)}, ""});
  }
  // The next request gets a 200 whose body is {"data": data}.
  void expectData(const sys::Json& data) { expect(200, sys::Json{{"data", data}}.dump()); }
  // The next request fails in the transport with this text.
  void expectFailure(std::string message) { answers_.push_back({{}, std::move(message)}); }

  Result<sys::HTTPResponse> RoundTrip(sys::HTTPRequest request) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (answers_.empty()) {
      ADD_FAILURE() << "unexpected request: " << request.method << " " << request.url << " "
                    << request.body;
      return fail("unexpected request");
    }
    requests.push_back(std::move(request));
    Answer answer = std::move(answers_.front());
    answers_.pop_front();
    if (!answer.failure.empty()) return fail(answer.failure);
    return answer.response;
  }

  // The body of the only request sent, parsed.
  sys::Json onlyBody() {
    EXPECT_EQ(requests.size(), 1u);
    return requests.empty() ? sys::Json() : sys::Json::parse(requests.back().body);
  }

  std::vector<sys::HTTPRequest> requests;

 private:
  struct Answer {
    sys::HTTPResponse response;
    std::string failure;
  };
  std::mutex mutex_;
  std::deque<Answer> answers_;
};

}  // namespace orvex::sdk::testing
