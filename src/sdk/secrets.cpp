// Client methods: setting and deleting a service's environment variables. The platform
// redeploys the service; its answer is not passed on.
#include "sdk/client.h"

namespace orvex::sdk {

Status Client::SetSecrets(const SetSecretsInput& input) const {
  return setSecrets(gql_, input).map([](SetSecretsData&&) {});
}

Status Client::DeleteSecrets(const DeleteSecretsInput& input) const {
  return deleteSecrets(gql_, input).map([](DeleteSecretsData&&) {});
}

}  // namespace orvex::sdk
