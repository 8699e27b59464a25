// Client methods: the signed-in account.
#include "sdk/client.h"

namespace orvex::sdk {

Result<std::optional<AccountStatus>> Client::GetAccountStatus() const {
  return getAccountStatus(gql_).map(
      [](GetAccountStatusData&& data) { return std::move(data.AccountStatus); });
}

}  // namespace orvex::sdk
