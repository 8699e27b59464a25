// The records of one area: Workspaces, their members and invites. See sdk/records/record.h for how
// records map to JSON.
#pragma once

#include <string>
#include <vector>

#include "sdk/records/record.h"

namespace orvex::sdk {

struct Workspace {
  sys::InlineString ID;  // GraphQL ID: the argument of delete, invite and remove-member
  sys::InlineString Name;
  sys::InlineString Slug;
  bool IsDefault = false;
  sys::InlineString Role;  // the user's role in it
  sys::InlineString CreatedAt;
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
  sys::InlineString ID;
  sys::InlineString UserID;  // the argument of RemoveWorkspaceMember
  sys::InlineString Email;
  sys::InlineString Username;
  sys::InlineString DisplayName;
  sys::InlineString AvatarURL;
  sys::InlineString Role;
  sys::InlineString JoinedAt;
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
  sys::InlineString ID;  // the argument of accept, decline and revoke
  sys::InlineString WorkspaceID;
  sys::InlineString WorkspaceName;
  sys::InlineString WorkspaceSlug;
  sys::InlineString InviterDisplayName;
  sys::InlineString InviteeDisplayName;
  sys::InlineString Role;
  sys::InlineString Status;  // "pending", "accepted", "declined", "revoked", ...
  sys::InlineString CreatedAt;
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
