// Client methods: usage bills.
#include "sdk/client.h"

namespace orvex::sdk {

Pending<UsageBillBreakdown> Client::StartGetUsageBillBreakdown(
    const std::string& workspaceSlug) const {
  // An empty slug is sent as null, not as "", so it never reads as a workspace with a blank name.
  return getUsageBillBreakdown(gql_, optStr(workspaceSlug))
      .map([](GetUsageBillBreakdownData&& data) { return std::move(data.UsageBillBreakdown); });
}

// Blocks until the answer is in; to overlap it with other reads, use the Start form.
Result<UsageBillBreakdown> Client::GetUsageBillBreakdown(const std::string& workspaceSlug) const {
  return StartGetUsageBillBreakdown(workspaceSlug).get();
}

}  // namespace orvex::sdk
