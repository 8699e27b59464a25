// Client methods: custom domains on services.
#include "sdk/client.h"

namespace orvex::sdk {

// serviceName is sent as the "name" variable and domain as "domain". Both are plain strings side
// by side, so their order here matters and the compiler will not catch a swap.
Result<AddDomainResult> Client::AddDomain(const std::string& serviceName, const std::string& domain,
                                          const std::string& projectSlug,
                                          const std::string& workspaceSlug) const {
  return addDomain(gql_, serviceName, domain, optStr(projectSlug), optStr(workspaceSlug))
      .map([](AddDomainData&& data) { return std::move(data.DomainAdd); });
}

// No domain is passed: the request names just the service, with its project and workspace.
Result<RemoveDomainResult> Client::RemoveDomain(const std::string& serviceName,
                                                const std::string& projectSlug,
                                                const std::string& workspaceSlug) const {
  return removeDomain(gql_, serviceName, optStr(projectSlug), optStr(workspaceSlug))
      .map([](RemoveDomainData&& data) { return std::move(data.DomainRemove); });
}

}  // namespace orvex::sdk
