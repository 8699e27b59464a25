// `orvex service` and the lookup and endpoint rules the service commands share.
#include "cmd/services.h"

#include "cmd/fatal.h"

namespace orvex::cmd {

std::vector<endpointPort> orvexServicePorts(const std::vector<sdk::ServicePort>& ports) {
  std::vector<endpointPort> result;
  result.reserve(ports.size());
  for (const sdk::ServicePort& p : ports) {
    result.push_back(
        {p.Name, p.Port, p.Protocol, p.Visibility, p.InternalEndpoint, p.PublicEndpoint});
  }
  return result;
}

std::string firstPublicEndpointByProtocol(const std::vector<endpointPort>& ports,
                                          const std::string& protocol) {
  for (const endpointPort& p : ports) {
    if (p.visibility == "public" && p.protocol == protocol && !p.publicEndpoint.empty())
      return p.publicEndpoint;
  }
  return "";
}

std::string preferredServiceEndpoint(const std::vector<endpointPort>& ports,
                                     const std::string& customDomain) {
  if (!customDomain.empty()) return "https://" + customDomain;
  for (const char* protocol : {"http", "tcp"}) {
    std::string endpoint = firstPublicEndpointByProtocol(ports, protocol);
    if (!endpoint.empty()) return endpoint;
  }
  for (const endpointPort& p : ports) {
    if (!p.publicEndpoint.empty()) return p.publicEndpoint;
  }
  return "";
}

Result<std::optional<sdk::Service>> findServiceWithClientE(const Context& ctx,
                                                           const sdk::Client& client,
                                                           const std::string& name) {
  Result<std::vector<sdk::Service>> services =
      client.ListServices(ctx.resolvedConfig.Workspace, ctx.resolvedConfig.Project);
  if (!services) return fail(services.error());
  for (sdk::Service& service : *services) {
    if (service.Name == name) return std::optional<sdk::Service>(std::move(service));
  }
  return std::optional<sdk::Service>();
}

std::optional<sdk::Service> findServiceWithClient(const Context& ctx, const sdk::Client& client,
                                                  const std::string& name) {
  return orFatal(findServiceWithClientE(ctx, client, name));
}

std::optional<sdk::Service> findService(const Context& ctx, const std::string& name) {
  return findServiceWithClient(ctx, ctx.newClient(), name);
}

}  // namespace orvex::cmd
