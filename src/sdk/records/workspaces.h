// The records of one area: Workspaces, their members and invites. See sdk/records/record.h for how
// records map to JSON.
#pragma once

#include <string>
#include <vector>

#include "sdk/records/record.h"

namespace orvex::sdk {

struct Workspace {
  std::string ID;  // GraphQL ID: the argument of delete, invite and remove-member
  std::string Name;
  std::string Slug;
  bool IsDefault = false;
  std::string Role;  // the user's role in it
  std::string CreatedAt;
};
inline auto fieldsOf(const Workspace&) {
  return std::tuple{
      field("id", &Workspace::ID),     field("name", &Workspace::Name),
      field("slug", &Workspace::Slug), field("isDefault", &Workspace::IsDefault),
      field("role", &Workspace::Role), field("createdAt", &Workspace::CreatedAt),
  };
}
ORVEX_SDK_JSON(Workspace);

struct WorkspaceMember {
  std::string ID;
  std::string UserID;  // the argument of RemoveWorkspaceMember
  std::string Email;
  std::string Username;
  std::string DisplayName;
  std::string AvatarURL;
  std::string Role;
  std::string JoinedAt;
};
inline auto fieldsOf(const WorkspaceMember&) {
  return std::tuple{
      field("id", &WorkspaceMember::ID),
      field("userId", &WorkspaceMember::UserID),
      field("email", &WorkspaceMember::Email),
      field("username", &WorkspaceMember::Username),
      field("displayName", &WorkspaceMember::DisplayName),
      field("avatarUrl", &WorkspaceMember::AvatarURL),
      field("role", &WorkspaceMember::Role),
      field("joinedAt", &WorkspaceMember::JoinedAt),
  };
}
ORVEX_SDK_JSON(WorkspaceMember);

struct WorkspaceInvite {
  std::string ID;  // the argument of accept, decline and revoke
  std::string WorkspaceID;
  std::string WorkspaceName;
  std::string WorkspaceSlug;
  std::string InviterDisplayName;
  std::string InviteeDisplayName;
  std::string Role;
  std::string Status;  // "pending", "accepted", "declined", "revoked", ...
  std::string CreatedAt;
};
inline auto fieldsOf(const WorkspaceInvite&) {
  return std::tuple{
      field("id", &WorkspaceInvite::ID),
      field("workspaceId", &WorkspaceInvite::WorkspaceID),
      field("workspaceName", &WorkspaceInvite::WorkspaceName),
      field("workspaceSlug", &WorkspaceInvite::WorkspaceSlug),
      field("inviterDisplayName", &WorkspaceInvite::InviterDisplayName),
      field("inviteeDisplayName", &WorkspaceInvite::InviteeDisplayName),
      field("role", &WorkspaceInvite::Role),
      field("status", &WorkspaceInvite::Status),
      field("createdAt", &WorkspaceInvite::CreatedAt),
  };
}
ORVEX_SDK_JSON(WorkspaceInvite);

}  // namespace orvex::sdk
