// Client methods: the signed-in account.
#include "sdk/client.h"

namespace orvex::sdk {

Pending<std::optional<AccountStatus>> Client::StartGetAccountStatus() const {
  // Moves the record out of the decoded answer; a null answer stays an empty optional, not an
  // error.
  return getAccountStatus(gql_).map(
      [](GetAccountStatusData&& data) { return std::move(data.AccountStatus); });
}

// Waits at once on the Start form, so both share one request and one decoding.
Result<std::optional<AccountStatus>> Client::GetAccountStatus() const {
  return StartGetAccountStatus().get();
}

}  // namespace orvex::sdk
