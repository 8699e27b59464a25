// The records of one area: Repositories. See sdk/records/record.h for how records map to JSON.
#pragma once

#include <string>
#include <vector>

#include "sdk/records/record.h"

namespace orvex::sdk {

// GraphQL type RepoCreateInput.
struct CreateRepoInput {
  std::string Name;
  std::string Host;           // left out when empty; "orvex" or "github"
  std::string Description;    // left out when empty
  std::string Project;        // left out when empty
  std::string WorkspaceSlug;  // left out when empty
};
inline auto fieldsOf(const CreateRepoInput&) {
  return std::tuple{
      field("name", &CreateRepoInput::Name),
      field("host", &CreateRepoInput::Host, kOmitEmpty),
      field("description", &CreateRepoInput::Description, kOmitEmpty),
      field("project", &CreateRepoInput::Project, kOmitEmpty),
      field("workspaceSlug", &CreateRepoInput::WorkspaceSlug, kOmitEmpty),
  };
}
ORVEX_SDK_JSON(CreateRepoInput);

struct CreateRepoResult {
  std::string Name;
  std::string GitRemote;  // carries a push token
  std::string ExpiresAt;  // when that token expires
  std::string Message;
};
inline auto fieldsOf(const CreateRepoResult&) {
  return std::tuple{
      field("name", &CreateRepoResult::Name),
      field("gitRemote", &CreateRepoResult::GitRemote),
      field("expiresAt", &CreateRepoResult::ExpiresAt),
      field("message", &CreateRepoResult::Message),
  };
}
ORVEX_SDK_JSON(CreateRepoResult);

// GraphQL type RepoGetTokenInput.
struct GetRepoTokenInput {
  std::string Name;
  std::string Host;           // left out when empty
  std::string WorkspaceSlug;  // left out when empty
};
inline auto fieldsOf(const GetRepoTokenInput&) {
  return std::tuple{
      field("name", &GetRepoTokenInput::Name),
      field("host", &GetRepoTokenInput::Host, kOmitEmpty),
      field("workspaceSlug", &GetRepoTokenInput::WorkspaceSlug, kOmitEmpty),
  };
}
ORVEX_SDK_JSON(GetRepoTokenInput);

struct GetRepoTokenResult {
  std::string GitRemote;
  std::string ExpiresAt;
};
inline auto fieldsOf(const GetRepoTokenResult&) {
  return std::tuple{
      field("gitRemote", &GetRepoTokenResult::GitRemote),
      field("expiresAt", &GetRepoTokenResult::ExpiresAt),
  };
}
ORVEX_SDK_JSON(GetRepoTokenResult);

}  // namespace orvex::sdk
