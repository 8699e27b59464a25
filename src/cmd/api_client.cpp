/*
 * Wraps the default transport in one that stamps each request with a fixed client header before
 * passing it on.
 */
#include "cmd/api_client.h"

#include <memory>
#include <utility>

namespace orvex::cmd::api {

Result<sys::HTTPResponse> clientHeaderTransport::RoundTrip(sys::HTTPRequest request) {
  request.setHeader("X-Orvex-Client", "orvex-cli");
  return base_->RoundTrip(std::move(request));
}

sys::TransportPtr NewClient() {
  return std::make_shared<clientHeaderTransport>(sys::DefaultTransport());
}

}  // namespace orvex::cmd::api
