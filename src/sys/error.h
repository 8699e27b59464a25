// Errors as values. An Error carries the text shown to the user and, when it wraps another
// error, that cause, so code further up can still examine what went wrong underneath.
#pragma once

#include <any>
#include <memory>
#include <string>
#include <utility>

#include <tl/expected.hpp>

namespace orvex {

class Error {
 public:
  explicit Error(std::string message) : message_(std::move(message)) {}

  // An error whose text is `message` and which keeps `detail` (any copyable value, for
  // example an HTTP status with its body) for code that inspects it with `detail<T>()`.
  template <typename T>
  static Error withDetail(std::string message, T detail) {
    Error e(std::move(message));
    e.detail_ = std::make_shared<const std::any>(std::move(detail));
    return e;
  }

  // Returns a new error "<prefix>: <this message>" that keeps this error as its cause.
  Error wrap(const std::string& prefix) const {
    Error e(prefix + ": " + message_);
    e.cause_ = std::make_shared<const Error>(*this);
    return e;
  }

  // Returns a new error with the given full text that keeps this error as its cause.
  Error wrapAs(std::string message) const {
    Error e(std::move(message));
    e.cause_ = std::make_shared<const Error>(*this);
    return e;
  }

  const std::string& message() const { return message_; }
  const Error* cause() const { return cause_.get(); }

  // The first detail of type T along the chain of causes, or nullptr.
  template <typename T>
  const T* detail() const {
    for (const Error* e = this; e != nullptr; e = e->cause()) {
      if (e->detail_) {
        if (const T* value = std::any_cast<T>(e->detail_.get())) return value;
      }
    }
    return nullptr;
  }

 private:
  std::string message_;
  std::shared_ptr<const Error> cause_;
  std::shared_ptr<const std::any> detail_;
};

// The detail of an error whose cause is the server refusing the caller's credentials, for code
// further up that says how to get new ones.
struct CredentialsRefused {};

// The detail of an error that arose here, before anything reached the server, and says nothing
// about it: the program's own machinery failed (libcurl missing or unusable, no thread or memory
// to be had), or the request cannot be sent as it is (an API key too long for a header). Such a
// failure is reported as itself, never as a verdict on the server or what it holds.
struct LocalFailure {};

inline Error localFailure(std::string message) {
  return Error::withDetail(std::move(message), LocalFailure{});
}

template <typename T>
using Result = tl::expected<T, Error>;

using Status = tl::expected<void, Error>;

inline tl::unexpected<Error> fail(std::string message) {
  return tl::unexpected<Error>(Error(std::move(message)));
}
inline tl::unexpected<Error> fail(Error error) {
  return tl::unexpected<Error>(std::move(error));
}

}  // namespace orvex
