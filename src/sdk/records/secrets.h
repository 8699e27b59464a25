// The records of one area: Secrets. See sdk/records/record.h for how records map to JSON.
#pragma once

#include <string>
#include <vector>

#include "sdk/records/record.h"
#include "sdk/records/services.h"

namespace orvex::sdk {

struct SetSecretsInput {
  sys::InlineString Name;           // left out when empty
  sys::InlineString ServiceID;      // left out when empty
  sys::InlineString Project;        // left out when empty
  sys::InlineString ProjectID;      // left out when empty
  sys::InlineString WorkspaceSlug;  // left out when empty
  std::vector<EnvVar> EnvVars;      // always written; null when there are none
  bool Replace = false;             // left out when false; true removes variables not given
};
inline auto fieldsOf(const SetSecretsInput&) {
  return std::tuple{
      field("name", &SetSecretsInput::Name, kOmitEmpty),
      field("serviceId", &SetSecretsInput::ServiceID, kOmitEmpty),
      field("project", &SetSecretsInput::Project, kOmitEmpty),
      field("projectId", &SetSecretsInput::ProjectID, kOmitEmpty),
      field("workspaceSlug", &SetSecretsInput::WorkspaceSlug, kOmitEmpty),
      field("envVars", &SetSecretsInput::EnvVars, kNullWhenEmpty),
      field("replace", &SetSecretsInput::Replace, kOmitEmpty),
  };
}
ORVEX_SDK_JSON(SetSecretsInput);

struct DeleteSecretsInput {
  sys::InlineString Name;           // left out when empty
  sys::InlineString ServiceID;      // left out when empty
  sys::InlineString Project;        // left out when empty
  sys::InlineString ProjectID;      // left out when empty
  sys::InlineString WorkspaceSlug;  // left out when empty
  std::vector<std::string> Keys;    // always written; null when there are none
};
inline auto fieldsOf(const DeleteSecretsInput&) {
  return std::tuple{
      field("name", &DeleteSecretsInput::Name, kOmitEmpty),
      field("serviceId", &DeleteSecretsInput::ServiceID, kOmitEmpty),
      field("project", &DeleteSecretsInput::Project, kOmitEmpty),
      field("projectId", &DeleteSecretsInput::ProjectID, kOmitEmpty),
      field("workspaceSlug", &DeleteSecretsInput::WorkspaceSlug, kOmitEmpty),
      field("keys", &DeleteSecretsInput::Keys, kNullWhenEmpty),
  };
}
ORVEX_SDK_JSON(DeleteSecretsInput);

// The answer of both secrets mutations.
struct SetSecretsResult {
  sys::InlineString ServiceID;
  sys::InlineString Name;
  sys::InlineString Status;
};
inline auto fieldsOf(const SetSecretsResult&) {
  return std::tuple{
      field("serviceId", &SetSecretsResult::ServiceID),
      field("name", &SetSecretsResult::Name),
      field("status", &SetSecretsResult::Status),
  };
}
ORVEX_SDK_JSON(SetSecretsResult);

}  // namespace orvex::sdk
