// `orvex chat`: send to and read from a workspace's channel or one of its projects' channels.
#include <fmt/format.h>

#include "cmd/command.h"
#include "cmd/commands.h"
#include "cmd/fatal.h"
#include "cmd/root.h"
#include "sdk/client.h"
#include "sdk/records/chat.h"
#include "term/print.h"
#include "term/style.h"
#include "term/timefmt.h"

namespace orvex::cmd {
namespace {

// Chat lives in a workspace; there is no default channel to fall back on. Checked after the
// client is built, so a missing API key is what the user hears about first.
const std::string& requireWorkspace(const Context& ctx) {
  if (ctx.resolvedConfig.Workspace.empty()) {
    fatal("Workspace required — set in config or use --workspace");
  }
  return ctx.resolvedConfig.Workspace;
}

struct SendOptions {
  std::string message;
  std::string channel;  // a project slug; empty: the workspace channel
};

void runChatSend(Context& ctx, const SendOptions& opts) {
  sdk::Client client = ctx.newClient();
  const std::string& workspace = requireWorkspace(ctx);
  sdk::SendChatResult sent = orFatal(client.SendChatMessage(workspace, opts.channel, opts.message));
  if (ctx.jsonOutput) {
    printJSON(ctx, sent);
    return;
  }
  term::success(ctx.out(), ctx.palette(), fmt::format("Message sent (seq: {})", sent.Seq));
}

struct ReadOptions {
  std::string channel;
  std::int64_t cursor = 0;  // 0: from the start
  std::int64_t limit = 50;  // the platform caps it
};

void runChatRead(Context& ctx, const ReadOptions& opts) {
  sdk::Client client = ctx.newClient();
  const std::string& workspace = requireWorkspace(ctx);
  sdk::ReadChatResult page =
      orFatal(client.ReadChat(workspace, opts.channel, opts.cursor, opts.limit));
  if (ctx.jsonOutput) {
    printJSON(ctx, page);
    return;
  }
  if (page.Messages.empty()) {
    ctx.out() << ctx.palette().dim("  No messages") << '\n';
    return;
  }
  ctx.out() << '\n';
  for (const sdk::ChatMessage& message : page.Messages) {
    ctx.out() << "  " << ctx.palette().bold(ctx.outLine(message.SenderName)) << "  "
              << ctx.palette().dim(ctx.outText(term::fmtTime(message.CreatedAt))) << '\n';
    // Other people's words, as they wrote them; further lines are not indented.
    ctx.out() << "  " << ctx.outText(message.Content) << "\n\n";
  }
  if (page.HasMore) {
    ctx.out() << ctx.palette().dim(
                     fmt::format("  More messages available — use --cursor {}", page.NextCursor))
              << '\n';
  }
}

}  // namespace

std::unique_ptr<cli::Command> newChatCommand() {
  auto group = std::make_unique<Command>(ContextUse::Hint);
  group->use = "chat";
  group->shortDescription = "Send and read messages in workspace or project channels";
  group->examples =
      "orvex chat send \"hello team\" -w my-team\n"
      "orvex chat read -w my-team\n"
      "orvex chat read -w my-team --channel backend";

  auto send = std::make_unique<Command>(ContextUse::Hint);
  send->use = "send <message>";
  send->shortDescription = "Send a message to workspace chat";
  send->examples =
      "orvex chat send \"Deploy is done!\"\n"
      "orvex chat send \"Frontend update\" --channel my-project";
  send->args = exactArgs(1);
  send->flags().addText("channel", 0, "", "Project slug to scope to a project channel");
  send->run = handler([](Context& ctx, const cli::Command& command, const Args& args) {
    runChatSend(ctx, {.message = args[0], .channel = command.getText("channel")});
  });

  auto read = std::make_unique<Command>(ContextUse::Hint);
  read->use = "read";
  read->shortDescription = "Read workspace chat messages";
  read->flags().addText("channel", 0, "", "Project slug to scope to a project channel");
  read->flags().addInt("cursor", 0, 0, "Pagination cursor from previous read");
  read->flags().addInt("limit", 0, 50, "Number of messages to fetch (max 100)");
  read->run = handler([](Context& ctx, const cli::Command& command, const Args&) {
    runChatRead(ctx, {.channel = command.getText("channel"),
                      .cursor = command.getInt("cursor"),
                      .limit = command.getInt("limit")});
  });

  group->addCommand(std::move(send));
  group->addCommand(std::move(read));
  return group;
}

}  // namespace orvex::cmd
