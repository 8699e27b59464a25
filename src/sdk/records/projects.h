// The records of one area: Projects. See sdk/records/record.h for how records map to JSON.
#pragma once

#include <string>
#include <vector>

#include "sdk/records/record.h"

namespace orvex::sdk {

struct Project {
  sys::InlineString ID;
  sys::InlineString Name;
  sys::InlineString Slug;
  sys::InlineString CreatedAt;
  sys::InlineString UpdatedAt;
};
inline auto fieldsOf(const Project&) {
  return std::tuple{
      field("id", &Project::ID),
      field("name", &Project::Name),
      field("slug", &Project::Slug),
      field("createdAt", &Project::CreatedAt),
      field("updatedAt", &Project::UpdatedAt),
  };
}
ORVEX_SDK_JSON(Project);

// The page of projects a list answers with.
struct ProjectConnection {
  std::vector<Project> Nodes;
};
inline auto fieldsOf(const ProjectConnection&) {
  return std::tuple{
      field("nodes", &ProjectConnection::Nodes),
  };
}
ORVEX_SDK_JSON(ProjectConnection);

struct CreateProjectInput {
  sys::InlineString Name;
  sys::InlineString WorkspaceSlug;  // left out when empty
};
inline auto fieldsOf(const CreateProjectInput&) {
  return std::tuple{
      field("name", &CreateProjectInput::Name),
      field("workspaceSlug", &CreateProjectInput::WorkspaceSlug, kOmitEmpty),
  };
}
ORVEX_SDK_JSON(CreateProjectInput);

}  // namespace orvex::sdk
