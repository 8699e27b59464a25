/*
 * Decorates a transport for both ways of sending, RoundTrip and Start. Each sets the header itself
 * before forwarding, because neither goes through the other; a further sending method would need
 * the same step.
 */
#include "cmd/client_header_transport.h"

#include <memory>
#include <utility>

namespace orvex::cmd::api {

Result<sys::HTTPResponse> clientHeaderTransport::RoundTrip(sys::HTTPRequest request) {
  request.setHeader("X-Orvex-Client", "orvex-cli");
  return base_->RoundTrip(std::move(request));
}

sys::PendingResponse clientHeaderTransport::Start(sys::HTTPRequest request) {
  request.setHeader("X-Orvex-Client", "orvex-cli");
  return base_->Start(std::move(request));
}

sys::TransportPtr newClientHeaderTransport(sys::TransportPtr base) {
  return std::make_shared<clientHeaderTransport>(std::move(base));
}

}  // namespace orvex::cmd::api
