// Client methods: usage bills.
#include "sdk/client.h"

namespace orvex::sdk {

Result<UsageBillBreakdown> Client::GetUsageBillBreakdown(const std::string& workspaceSlug) const {
  return getUsageBillBreakdown(gql_, optStr(workspaceSlug))
      .map([](GetUsageBillBreakdownData&& data) { return std::move(data.UsageBillBreakdown); });
}

}  // namespace orvex::sdk
