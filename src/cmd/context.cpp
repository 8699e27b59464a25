#include "cmd/context.h"

#include "cmd/api_client.h"
#include "cmd/fatal.h"

namespace orvex::cmd {

sdk::Client Context::newClient() const {
  if (resolvedConfig.APIKey.empty()) fatal("Not authenticated. Run: orvex login");
  return sdk::NewClient(resolvedConfig.APIKey, resolvedConfig.APIURL, "",
                        api::NewClient(httpTransport()));
}

sdk::TransportPtr Context::httpTransport() const {
  return transport != nullptr ? transport : sdk::DefaultTransport();
}

}  // namespace orvex::cmd
