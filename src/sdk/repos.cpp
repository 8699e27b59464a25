// Client methods: platform-managed git repositories and their push tokens.
#include "sdk/client.h"

namespace orvex::sdk {

Result<CreateRepoResult> Client::CreateRepo(const CreateRepoInput& input) const {
  return createRepo(gql_, input).map([](CreateRepoData&& data) {
    // `data` is a named reference, so without std::move the returned member would be copied.
    return std::move(data.RepoCreate);
  });
}

Result<GetRepoTokenResult> Client::GetRepoToken(const std::string& name, const std::string& host,
                                                const std::string& workspaceSlug) const {
  // The braces fill the input by position: name, host, workspace slug. All three parameters are
  // strings, so a swapped pair would still compile.
  GetRepoTokenInput input{name, host, workspaceSlug};
  return getRepoToken(gql_, input).map([](GetRepoTokenData&& data) {
    return std::move(data.RepoGetToken);
  });
}

}  // namespace orvex::sdk
