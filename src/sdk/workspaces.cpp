// Client methods: workspaces, their members and invites. The boolean answers of the mutations
// are not passed on: success means only that the exchange raised no failure.
#include "sdk/client.h"

namespace orvex::sdk {

// Returns the Pending uncollected. ListWorkspaces is this plus get(), so a change to the request
// or the unwrapping here reaches both.
Pending<std::vector<Workspace>> Client::StartListWorkspaces() const {
  return listWorkspaces(gql_).map(
      [](ListWorkspacesData&& data) { return std::move(data.WorkspaceList); });
}

Result<std::vector<Workspace>> Client::ListWorkspaces() const {
  return StartListWorkspaces().get();
}

// Name and slug are passed on as given, even when empty; only the description goes through optStr.
Result<Workspace> Client::CreateWorkspace(const std::string& name, const std::string& slug,
                                          const std::string& description) const {
  return createWorkspace(gql_, name, slug, optStr(description)).map([](CreateWorkspaceData&& data) {
    return std::move(data.WorkspaceCreate);
  });
}

Status Client::DeleteWorkspace(const std::string& workspaceId) const {
  // The lambda ignores the answer and returns nothing, which reduces the result to a Status.
  return deleteWorkspace(gql_, workspaceId).map([](DeleteWorkspaceData&&) {});
}

// Takes the workspace's slug, while InviteToWorkspace and RemoveWorkspaceMember take its id. Both
// are plain strings, so a mix-up compiles.
Result<std::vector<WorkspaceMember>> Client::ListWorkspaceMembers(
    const std::string& workspaceSlug) const {
  return listWorkspaceMembers(gql_, workspaceSlug).map([](ListWorkspaceMembersData&& data) {
    return std::move(data.WorkspaceListMembers);
  });
}

// Only the role goes through optStr; workspace id and user are passed on even when empty. The
// invite that comes back reaches the caller, unlike the answers to accepting, declining or
// revoking one.
Result<WorkspaceInvite> Client::InviteToWorkspace(const std::string& workspaceId,
                                                  const std::string& user,
                                                  const std::string& role) const {
  return inviteToWorkspace(gql_, workspaceId, user, optStr(role))
      .map([](InviteToWorkspaceData&& data) { return std::move(data.WorkspaceInvite); });
}

// Both arguments are strings, so their order matters: the workspace's id first, then the user's.
Status Client::RemoveWorkspaceMember(const std::string& workspaceId,
                                     const std::string& userId) const {
  return removeWorkspaceMember(gql_, workspaceId, userId).map([](RemoveWorkspaceMemberData&&) {});
}

// Takes no workspace, whereas ListWorkspaceInvites needs a slug; both yield the same element type.
Result<std::vector<WorkspaceInvite>> Client::ListMyInvites() const {
  return listMyInvites(gql_).map(
      [](ListMyInvitesData&& data) { return std::move(data.WorkspaceListMyInvites); });
}

Result<std::vector<WorkspaceInvite>> Client::ListWorkspaceInvites(
    const std::string& workspaceSlug) const {
  return listWorkspaceInvites(gql_, workspaceSlug).map([](ListWorkspaceInvitesData&& data) {
    return std::move(data.WorkspaceListInvites);
  });
}

Status Client::AcceptInvite(const std::string& inviteId) const {
  return acceptInvite(gql_, inviteId).map([](AcceptInviteData&&) {});
}

Status Client::DeclineInvite(const std::string& inviteId) const {
  return declineInvite(gql_, inviteId).map([](DeclineInviteData&&) {});
}

Status Client::RevokeInvite(const std::string& inviteId) const {
  return revokeInvite(gql_, inviteId).map([](RevokeInviteData&&) {});
}

}  // namespace orvex::sdk
