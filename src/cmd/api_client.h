// The command side's HTTP client for platform calls: every request carries the
// client-identification header, then goes out through the process-wide transport.
#pragma once

#include "sdk/transport.h"

namespace orvex::cmd::api {

// Sets "X-Orvex-Client: orvex-cli" (a fixed value, no version) on every request, replacing any
// earlier value, then hands the request to `base`.
class clientHeaderTransport : public sdk::Transport {
 public:
  explicit clientHeaderTransport(sdk::TransportPtr base) : base_(std::move(base)) {}
  Result<sdk::HTTPResponse> RoundTrip(sdk::HTTPRequest request) override;

 private:
  sdk::TransportPtr base_;
};

// A clientHeaderTransport over `base` (the process-wide transport in a real run), for
// sdk::NewClient.
sdk::TransportPtr NewClient(sdk::TransportPtr base);

}  // namespace orvex::cmd::api
