#include "cmd/context.h"

#include "cmd/api_client.h"
#include "cmd/fatal.h"
#include "sdk/client.h"
#include "term/visible.h"

namespace orvex::cmd {

std::string Context::outText(std::string_view text) const {
  return term::forStream(text, outIsTerminal);
}

std::string Context::errText(std::string_view text) const {
  return term::forStream(text, errIsTerminal);
}

sdk::Client Context::newClient() const {
  if (resolvedConfig.APIKey.empty()) fatal("Not authenticated. Run: orvex login");
  // Stops before any request when a project file chose the address but not the key.
  auto keySource = resolvedConfig.Sources.find("api_key");
  orFatal(config::checkKeyDestination(
      resolvedConfig, "api_url",
      keySource == resolvedConfig.Sources.end() ? "" : keySource->second));
  return sdk::NewClient(resolvedConfig.APIKey, resolvedConfig.APIURL, "",
                        api::NewClient(httpTransport()));
}

sys::TransportPtr Context::httpTransport() const {
  return transport != nullptr ? transport : sys::DefaultTransport();
}

}  // namespace orvex::cmd
