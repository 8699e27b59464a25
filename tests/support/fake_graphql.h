// A stand-in for the platform in in-process tests: a transport that answers GraphQL requests
// by their operation name (and, where a test says so, their exact variables). Requests may
// arrive in any order and from several threads at once. A request no answer fits fails the
// test, and so does an answer left unused when the fake is destroyed.
#pragma once

#include <algorithm>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

#include "sys/http.h"
#include "sys/json.h"

namespace orvex::testsupport {

class FakeGraphQL : public sys::Transport {
 public:
  ~FakeGraphQL() override {
    for (const Answer& answer : answers_) {
      if (!answer.used) ADD_FAILURE() << "expected request never made: " << answer.operation;
    }
  }

  // One request of `operation` gets a 200 whose body is {"data": data}.
  void respond(std::string operation, sys::Json data) {
    add(std::move(operation), std::nullopt, 200, sys::Json{{"data", std::move(data)}}.dump());
  }
  // The same, only for a request whose variables equal `variables`.
  void respondTo(std::string operation, sys::Json variables, sys::Json data) {
    add(std::move(operation), std::move(variables), 200,
        sys::Json{{"data", std::move(data)}}.dump());
  }
  // One request of `operation` gets a 200 with one GraphQL error of this message.
  void respondError(std::string operation, const std::string& message) {
    add(std::move(operation), std::nullopt, 200,
        sys::Json{{"data", nullptr}, {"errors", {{{"message", message}}}}}.dump());
  }
  // One request of `operation` gets this status and body as they are.
  void respondRaw(std::string operation, int status, std::string body) {
    add(std::move(operation), std::nullopt, status, std::move(body));
  }

  // The requests sent so far, in arrival order (all, or those of one operation), as parsed
  // bodies.
  std::vector<sys::Json> sent(const std::string& operation = "") const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<sys::Json> bodies;
    for (const sys::HTTPRequest& request : requests_) {
      sys::Json body = sys::parseJSON(request.body);
      if (operation.empty() || body.value("operationName", "") == operation) {
        bodies.push_back(std::move(body));
      }
    }
    return bodies;
  }
  std::vector<sys::HTTPRequest> requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }

  Result<sys::HTTPResponse> RoundTrip(sys::HTTPRequest request) override {
    std::lock_guard<std::mutex> lock(mutex_);
    sys::Json body = sys::parseJSON(request.body);
    std::string operation = body.is_object() ? body.value("operationName", "") : "";
    sys::Json variables =
        body.is_object() && body.contains("variables") ? body["variables"] : sys::Json();
    requests_.push_back(std::move(request));
    for (Answer& answer : answers_) {
      if (answer.used || answer.operation != operation) continue;
      if (answer.variables && *answer.variables != variables) continue;
      answer.used = true;
      return sys::HTTPResponse{answer.status, answer.body};
    }
    ADD_FAILURE() << "unexpected request: " << operation << " " << variables.dump();
    return fail("unexpected request " + operation);
  }

  // When set, a request handed over with Start is answered only once some request is waited
  // for, and then every request waiting to be answered is, the latest first: answers out of
  // order, as they come over one HTTP/2 connection.
  bool answerLate = false;
  // The most requests handed over and not yet answered at once.
  std::size_t mostInFlight() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return mostInFlight_;
  }
  // The most threads the process had while late answers were given (Linux; 0 elsewhere).
  std::size_t mostThreads() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return mostThreads_;
  }

  sys::PendingResponse Start(sys::HTTPRequest request) override {
    if (!answerLate) return Transport::Start(std::move(request));
    auto late = std::make_shared<Late>();
    late->request = std::move(request);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      late_.push_back(late);
      mostInFlight_ = std::max(mostInFlight_, late_.size());
    }
    return sys::PendingResponse([this, late] {
      answerLateRequests();
      return std::move(*late->answer);
    });
  }

 private:
  struct Late {
    sys::HTTPRequest request;
    std::optional<Result<sys::HTTPResponse>> answer;
  };

  void answerLateRequests() {
    std::vector<std::shared_ptr<Late>> waiting;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      waiting.swap(late_);
      std::error_code error;
      std::size_t threads = 0;
      for (std::filesystem::directory_iterator it("/proc/self/task", error), end;
           !error && it != end; it.increment(error)) {
        ++threads;
      }
      mostThreads_ = std::max(mostThreads_, threads);
    }
    for (auto it = waiting.rbegin(); it != waiting.rend(); ++it) {
      (*it)->answer = RoundTrip(std::move((*it)->request));
    }
  }

  struct Answer {
    std::string operation;
    std::optional<sys::Json> variables;
    int status = 200;
    std::string body;
    bool used = false;
  };

  void add(std::string operation, std::optional<sys::Json> variables, int status,
           std::string body) {
    std::lock_guard<std::mutex> lock(mutex_);
    answers_.push_back({std::move(operation), std::move(variables), status, std::move(body)});
  }

  mutable std::mutex mutex_;
  std::vector<Answer> answers_;
  std::vector<sys::HTTPRequest> requests_;
  std::vector<std::shared_ptr<Late>> late_;
  std::size_t mostInFlight_ = 0;
  std::size_t mostThreads_ = 0;
};

}  // namespace orvex::testsupport
