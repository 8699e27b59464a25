// The records of one area: Repositories. See sdk/records/record.h for how records map to JSON.
#pragma once

#include <string>
#include <vector>

#include "sdk/records/record.h"

namespace orvex::sdk {

// GraphQL type RepoCreateInput.
struct CreateRepoInput {
  sys::InlineString Name;
  sys::InlineString Host;           // left out when empty; "orvex" or "github"
  sys::InlineString Description;    // left out when empty
  sys::InlineString Project;        // left out when empty
  sys::InlineString WorkspaceSlug;  // left out when empty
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
  sys::InlineString Name;
  sys::InlineString GitRemote;  // carries a push token
  sys::InlineString ExpiresAt;  // when that token expires
  sys::InlineString Message;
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
  sys::InlineString Name;
  sys::InlineString Host;           // left out when empty
  sys::InlineString WorkspaceSlug;  // left out when empty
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
  sys::InlineString GitRemote;
  sys::InlineString ExpiresAt;
};
inline auto fieldsOf(const GetRepoTokenResult&) {
  return std::tuple{
      field("gitRemote", &GetRepoTokenResult::GitRemote),
      field("expiresAt", &GetRepoTokenResult::ExpiresAt),
  };
}
ORVEX_SDK_JSON(GetRepoTokenResult);

}  // namespace orvex::sdk
