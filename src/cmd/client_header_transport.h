// The command side's HTTP client for platform calls: every request carries the
// client-identification header, then goes out through the process-wide transport.
#pragma once

#include "sys/http.h"

namespace orvex::cmd::api {

// Sets "X-Orvex-Client: orvex-cli" (a fixed value, no version) on every request, replacing any
// earlier value, then hands the request to `base`.
class clientHeaderTransport : public sys::Transport {
 public:
  explicit clientHeaderTransport(sys::TransportPtr base) : base_(std::move(base)) {}
  Result<sys::HTTPResponse> RoundTrip(sys::HTTPRequest request) override;
  sys::PendingResponse Start(sys::HTTPRequest request) override;

 private:
  sys::TransportPtr base_;
};

// A clientHeaderTransport over `base` (the process-wide transport in a real run), for
// sdk::NewClient.
sys::TransportPtr newClientHeaderTransport(sys::TransportPtr base);

}  // namespace orvex::cmd::api
