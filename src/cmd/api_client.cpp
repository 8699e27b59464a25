#include "cmd/api_client.h"

#include <memory>
#include <utility>

namespace orvex::cmd::api {

Result<sdk::HTTPResponse> clientHeaderTransport::RoundTrip(sdk::HTTPRequest request) {
  request.setHeader("X-Orvex-Client", "orvex-cli");
  return base_->RoundTrip(std::move(request));
}

sdk::TransportPtr NewClient(sdk::TransportPtr base) {
  return std::make_shared<clientHeaderTransport>(std::move(base));
}

}  // namespace orvex::cmd::api
