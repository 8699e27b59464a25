// `orvex workspace`: the user's workspaces, their members and the invite lifecycle. The
// workspaces are named by the arguments, never by the configured workspace.
#include <fmt/format.h>

#include "cli/text.h"
#include "cmd/command.h"
#include "cmd/commands.h"
#include "cmd/fatal.h"
#include "cmd/root.h"
#include "sdk/client.h"
#include "sdk/records/workspaces.h"
#include "sys/json.h"
#include "term/layout.h"
#include "term/print.h"
#include "term/style.h"

namespace orvex::cmd {
namespace {

// The identifier of the workspace whose slug is exactly `slug` (letter case counts), among
// the user's workspaces. Delete, invite and remove-member take identifiers, people type slugs.
Result<std::string> resolveWorkspaceID(const sdk::Client& client, const std::string& slug) {
  Result<std::vector<sdk::Workspace>> workspaces = client.ListWorkspaces();
  // The error is passed on untouched, so the caller's orFatal reports a failed listing as itself
  // and not as "not found".
  if (!workspaces) return tl::unexpected(workspaces.error());
  for (const sdk::Workspace& workspace : *workspaces) {
    // The comparison is byte for byte: with a workspace "my-team", typing "My-Team" falls through
    // to the error below.
    if (workspace.Slug == slug) return workspace.ID.str();
  }
  // Callers resolve before they send their change, so a mistyped slug ends here with nothing
  // deleted, invited or removed.
  return fail(fmt::format("workspace {} not found", cli::text::quote(slug)));
}

// {"<key>": true}, and the slug where one is given; a plain object, so its keys come out sorted.
void printDone(Context& ctx, const char* key, const std::string* slug = nullptr) {
  // With key "deleted" and slug "my-team" this prints {"deleted": true, "slug": "my-team"}; with a
  // null slug the object has the one key.
  sys::Json result;
  result[key] = true;
  if (slug != nullptr) result["slug"] = *slug;
  printJSON(ctx, result);
}

// Runs for the bare group command, so `command` is the group itself, needed for listing its
// subcommands at the end.
void runWorkspaceList(Context& ctx, const cli::Command& command) {
  sdk::Client client = ctx.newClient();
  std::vector<sdk::Workspace> workspaces = orFatal(client.ListWorkspaces());
  // JSON mode returns before the text branches, so an empty list goes to printJSON as well and
  // never turns into the "No workspaces" line.
  if (ctx.jsonOutput) {
    printJSON(ctx, workspaces);
    return;
  }
  if (workspaces.empty()) {
    // There is no return here, in contrast to the members and invites listings: the subcommands
    // are still printed for a user who has no workspace yet.
    ctx.out() << ctx.palette().dim("  No workspaces") << '\n';
  } else {
    std::vector<std::vector<std::string>> rows;
    for (const sdk::Workspace& w : workspaces) {
      std::string name = ctx.outLine(w.Name);
      // The suffix is appended after outLine has handled the name, so its styling codes do not
      // pass through outLine.
      if (w.IsDefault) name += ctx.palette().dim(" (default)");
      // The cells must stay in the order of the headers given to styledTable below.
      rows.push_back({name, ctx.outLine(w.Slug), ctx.outLine(w.Role)});
    }
    ctx.out() << '\n' << term::styledTable(ctx.palette(), {"NAME", "SLUG", "ROLE"}, rows) << '\n';
    term::tableFooter(ctx.out(), ctx.palette(), static_cast<std::int64_t>(workspaces.size()),
                      "workspace");
  }
  printSubcommands(ctx.out(), ctx.palette(), command);
}

// Named fields keep three neighbouring strings from being swapped unnoticed. The handler fills
// them with designated initializers, which must follow the declaration order.
struct CreateOptions {
  std::string name;
  std::string slug;
  std::string description;
};

void runWorkspaceCreate(Context& ctx, const CreateOptions& opts) {
  sdk::Client client = ctx.newClient();
  sdk::Workspace workspace =
      orFatal(client.CreateWorkspace(opts.name, opts.slug, opts.description));
  if (ctx.jsonOutput) {
    printJSON(ctx, workspace);
    return;
  }
  // The name and slug shown come from the platform's answer, not from the arguments, so the line
  // reports what was really created.
  term::success(
      ctx.out(), ctx.palette(),
      fmt::format("Workspace created: {} ({})", ctx.palette().bold(ctx.outLine(workspace.Name)),
                  ctx.outLine(workspace.Slug)));
}

// Takes two requests: one lists the workspaces to turn the slug into an identifier, the other
// deletes by that identifier.
void runWorkspaceDelete(Context& ctx, const std::string& slug) {
  sdk::Client client = ctx.newClient();
  std::string id = orFatal(resolveWorkspaceID(client, slug));
  orFatal(client.DeleteWorkspace(id));
  if (ctx.jsonOutput) {
    // The typed slug can stand for the workspace's own here, because resolveWorkspaceID accepts
    // nothing but an exact match.
    printDone(ctx, "deleted", &slug);
    return;
  }
  term::success(ctx.out(), ctx.palette(),
                fmt::format("Workspace {} deleted", ctx.palette().bold(ctx.outLine(slug))));
}

// Who a member is, as far as the platform tells: display name, else user name, else the id.
std::string_view memberLabel(const sdk::WorkspaceMember& member) {
  // The result is a view and not a copy, so it must be used while `member` is alive; the members
  // table does so inside its loop.
  if (!member.DisplayName.empty()) return member.DisplayName;
  if (!member.Username.empty()) return member.Username;
  return member.UserID;
}

void runWorkspaceMembers(Context& ctx, const std::string& slug) {
  sdk::Client client = ctx.newClient();
  // The slug goes to this call as typed, without resolveWorkspaceID, so an unknown one is reported
  // by the request itself.
  std::vector<sdk::WorkspaceMember> members = orFatal(client.ListWorkspaceMembers(slug));
  if (ctx.jsonOutput) {
    printJSON(ctx, members);
    return;
  }
  if (members.empty()) {
    ctx.out() << ctx.palette().dim("  No members") << '\n';
    return;
  }
  std::vector<std::vector<std::string>> rows;
  for (const sdk::WorkspaceMember& m : members) {
    // The user ID is what `workspace remove-member` takes.
    rows.push_back({ctx.outLine(memberLabel(m)), ctx.outLine(m.UserID),
                    m.Email.empty() ? ctx.palette().dim("—") : ctx.outLine(m.Email),
                    ctx.outLine(m.Role)});
  }
  ctx.out() << '\n'
            << term::styledTable(ctx.palette(), {"USER", "USER ID", "EMAIL", "ROLE"}, rows) << '\n';
  term::tableFooter(ctx.out(), ctx.palette(), static_cast<std::int64_t>(members.size()), "member");
  ctx.out() << '\n';
}

// Filled by designated initializers in the handler, so the field order matters there; `role`
// already holds its default when it arrives.
struct InviteOptions {
  std::string slug;
  std::string user;
  std::string role;
};

void runWorkspaceInvite(Context& ctx, const InviteOptions& opts) {
  sdk::Client client = ctx.newClient();
  // Resolved first, since the invite request takes the identifier; an unknown slug stops the
  // command before anyone is invited.
  std::string id = orFatal(resolveWorkspaceID(client, opts.slug));
  sdk::WorkspaceInvite invite = orFatal(client.InviteToWorkspace(id, opts.user, opts.role));
  if (ctx.jsonOutput) {
    // JSON carries the invite as the platform returned it, while the text line below repeats the
    // user, slug and role as typed.
    printJSON(ctx, invite);
    return;
  }
  term::success(ctx.out(), ctx.palette(),
                fmt::format("Invited {} to {} as {}", ctx.palette().bold(ctx.outLine(opts.user)),
                            ctx.palette().bold(ctx.outLine(opts.slug)), ctx.outLine(opts.role)));
}

// Every invite the platform returns is shown, whatever its state.
void runWorkspaceInvites(Context& ctx, const std::string& slug) {
  sdk::Client client = ctx.newClient();
  // An empty slug selects the user's own invites, so passing "" as the argument has the same
  // effect as leaving it out.
  bool mine = slug.empty();
  std::vector<sdk::WorkspaceInvite> invites =
      orFatal(mine ? client.ListMyInvites() : client.ListWorkspaceInvites(slug));
  if (ctx.jsonOutput) {
    printJSON(ctx, invites);
    return;
  }
  if (invites.empty()) {
    ctx.out() << ctx.palette().dim("  No pending invites") << '\n';
    return;
  }
  std::vector<std::vector<std::string>> rows;
  for (const sdk::WorkspaceInvite& i : invites) {
    // The ID leads the row in both views because accept-invite, decline-invite and revoke-invite
    // take it as their argument.
    std::vector<std::string> row = {ctx.outLine(i.ID)};
    // The second cell depends on the view: one's own invites name the workspace, a workspace's
    // invites name the invitee. Either way a row has four cells.
    if (mine) row.push_back(ctx.outLine(i.WorkspaceName));
    if (!mine) {
      row.push_back(i.InviteeDisplayName.empty() ? ctx.palette().dim("—")
                                                 : ctx.outLine(i.InviteeDisplayName));
    }
    row.push_back(ctx.outLine(i.Role));
    row.push_back(term::renderStatus(ctx.palette(), ctx.outLine(i.Status)));
    rows.push_back(std::move(row));
  }
  // Chosen by the same `mine` as the cells above; change both together, or the second column gets
  // the wrong heading.
  std::vector<std::string> headers =
      mine ? std::vector<std::string>{"ID", "WORKSPACE", "ROLE", "STATUS"}
           : std::vector<std::string>{"ID", "INVITEE", "ROLE", "STATUS"};
  ctx.out() << '\n' << term::styledTable(ctx.palette(), headers, rows) << "\n\n";
}

// The three answers to an invite: one request, then its own word in JSON or its own line.
using InviteAction = Status (sdk::Client::*)(std::string_view) const;

// Shared by accept, decline and revoke, which differ only in the client method, the JSON key and
// the message handed in.
void runInviteAction(Context& ctx, InviteAction action, const std::string& inviteId,
                     const char* jsonKey, const char* message) {
  sdk::Client client = ctx.newClient();
  // The inner parentheses are required: a call binds tighter than `.*`, so without them the
  // expression would not compile.
  orFatal((client.*action)(inviteId));
  if (ctx.jsonOutput) {
    printDone(ctx, jsonKey);
    return;
  }
  term::success(ctx.out(), ctx.palette(), message);
}

// Only the slug is resolved. The user ID is sent as given, so it has to be the one in the USER ID
// column and not a display name.
void runWorkspaceRemoveMember(Context& ctx, const std::string& slug, const std::string& userId) {
  sdk::Client client = ctx.newClient();
  std::string id = orFatal(resolveWorkspaceID(client, slug));
  orFatal(client.RemoveWorkspaceMember(id, userId));
  if (ctx.jsonOutput) {
    printDone(ctx, "removed");
    return;
  }
  term::success(ctx.out(), ctx.palette(), "Member removed");
}

// Sets up what the subcommands have in common; the caller still has to assign `run` and add any
// flags before handing the command to the group.
std::unique_ptr<Command> subcommand(const char* use, const char* shortDescription,
                                    cli::ArgsRule rule) {
  auto command = std::make_unique<Command>(ContextUse::Hint);
  command->use = use;
  command->shortDescription = shortDescription;
  command->args = std::move(rule);
  return command;
}

std::unique_ptr<Command> inviteActionCommand(const char* use, const char* shortDescription,
                                             InviteAction action, const char* jsonKey,
                                             const char* message) {
  auto command = subcommand(use, shortDescription, exactArgs(1));
  // Captured by value because the handler runs long after this function has returned. For
  // `jsonKey` and `message` only the pointers are copied, so callers must pass text that outlives
  // the command, as the string literals below do.
  command->run = handler([=](Context& ctx, const cli::Command&, const Args& args) {
    runInviteAction(ctx, action, args[0], jsonKey, message);
  });
  return command;
}

}  // namespace

// Builds the whole command tree and gives it to the caller; nothing is requested until a handler
// runs.
std::unique_ptr<cli::Command> newWorkspaceCommand() {
  auto group = std::make_unique<Command>(ContextUse::Quiet);
  group->use = "workspace";
  group->aliases = {"workspaces", "ws"};
  group->shortDescription = "Create and manage team workspaces, members, and invites";
  group->examples =
      "# List workspaces\n"
      "orvex workspace\n"
      "\n"
      "# Create a workspace\n"
      "orvex workspace create \"My Team\" my-team\n"
      "\n"
      "# Invite a member\n"
      "orvex workspace invite my-team teammate@example.com admin\n"
      "\n"
      "# List members\n"
      "orvex workspace members my-team";
  // Without a subcommand the group lists the workspaces, as the first example shows.
  group->run = handler([](Context& ctx, const cli::Command& command, const Args&) {
    runWorkspaceList(ctx, command);
  });

  // exactArgs(2) is what lets the handler read args[0] and args[1] without checking; keep the rule
  // and the indexes in step.
  auto create = subcommand("create <name> <slug>", "Create a workspace", exactArgs(2));
  // Defaults to empty text, which runWorkspaceCreate passes on as it is when the flag is not
  // given.
  create->flags().addText("description", 0, "", "Workspace description");
  create->run = handler([](Context& ctx, const cli::Command& command, const Args& args) {
    runWorkspaceCreate(
        ctx, {.name = args[0], .slug = args[1], .description = command.getText("description")});
  });

  auto remove = subcommand("delete <slug>", "Delete a workspace", exactArgs(1));
  remove->run = handler([](Context& ctx, const cli::Command&, const Args& args) {
    runWorkspaceDelete(ctx, args[0]);
  });

  auto members = subcommand("members <slug>", "List workspace members", exactArgs(1));
  members->run = handler([](Context& ctx, const cli::Command&, const Args& args) {
    runWorkspaceMembers(ctx, args[0]);
  });

  auto invite =
      subcommand("invite <slug> <user> [role]", "Invite a user to a workspace", rangeArgs(2, 3));
  invite->run = handler([](Context& ctx, const cli::Command&, const Args& args) {
    // The role is always sent; the platform's own default is not relied on.
    runWorkspaceInvite(
        ctx, {.slug = args[0], .user = args[1], .role = args.size() > 2 ? args[2] : "member"});
  });

  auto invites =
      subcommand("invites [slug]",
                 "List pending invites (yours if no slug, workspace's if slug given)", maxArgs(1));
  // maxArgs(1) allows no argument at all, so args[0] is read only after the empty check; the empty
  // string then stands for "mine".
  invites->run = handler([](Context& ctx, const cli::Command&, const Args& args) {
    runWorkspaceInvites(ctx, args.empty() ? "" : args[0]);
  });

  auto removeMember = subcommand("remove-member <slug> <user-id>",
                                 "Remove a member from a workspace", exactArgs(2));
  removeMember->run = handler([](Context& ctx, const cli::Command&, const Args& args) {
    runWorkspaceRemoveMember(ctx, args[0], args[1]);
  });

  // Ownership moves to the group here, leaving the local pointers null, so flags and handlers have
  // to be set above this point.
  group->addCommand(std::move(create));
  group->addCommand(std::move(remove));
  group->addCommand(std::move(members));
  group->addCommand(std::move(invite));
  group->addCommand(std::move(invites));
  // The key and message must match the client method beside them: nothing else ties "accepted" to
  // AcceptInvite.
  group->addCommand(inviteActionCommand("accept-invite <invite-id>", "Accept a workspace invite",
                                        &sdk::Client::AcceptInvite, "accepted", "Invite accepted"));
  group->addCommand(inviteActionCommand("decline-invite <invite-id>", "Decline a workspace invite",
                                        &sdk::Client::DeclineInvite, "declined",
                                        "Invite declined"));
  group->addCommand(inviteActionCommand("revoke-invite <invite-id>", "Revoke a pending invite",
                                        &sdk::Client::RevokeInvite, "revoked", "Invite revoked"));
  group->addCommand(std::move(removeMember));
  return group;
}

}  // namespace orvex::cmd
