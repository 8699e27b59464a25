// What the pre-run hook does before each command: every command of the registered tree
// declares it in its own file, and the declarations must agree with this table. A command
// that is added without a row here fails the test.
#include <functional>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "cmd/command.h"
#include "cmd/root.h"

namespace orvex::cmd {
namespace {

constexpr ContextUse Quiet = ContextUse::Quiet;
constexpr ContextUse Hint = ContextUse::Hint;
constexpr ContextUse Validate = ContextUse::Validate;

// Commands that act on services inside a project are validated; the others that run inside a
// workspace show the hint line; account-wide commands, login and config do neither.
const std::map<std::string, ContextUse> kDeclared = {
    {"orvex login", Quiet},
    {"orvex whoami", Quiet},
    {"orvex deploy", Validate},
    {"orvex service", Validate},
    {"orvex repo create", Validate},
    {"orvex repo token", Hint},
    {"orvex status", Validate},
    {"orvex metrics", Validate},
    {"orvex redeploy", Validate},
    {"orvex workspace", Quiet},
    {"orvex workspace create", Hint},
    {"orvex workspace delete", Hint},
    {"orvex workspace members", Hint},
    {"orvex workspace invite", Hint},
    {"orvex workspace invites", Hint},
    {"orvex workspace accept-invite", Hint},
    {"orvex workspace decline-invite", Hint},
    {"orvex workspace revoke-invite", Hint},
    {"orvex workspace remove-member", Hint},
    {"orvex exec", Validate},
    {"orvex logs", Validate},
    {"orvex secret import", Validate},
    {"orvex secret set", Validate},
    {"orvex secret list", Validate},
    {"orvex secret delete", Validate},
    {"orvex secret unset", Validate},
    {"orvex delete", Validate},
    {"orvex domain add", Validate},
    {"orvex domain remove", Validate},
    {"orvex dns zones", Hint},
    {"orvex dns records", Hint},
    {"orvex dns add", Hint},
    {"orvex dns delete", Hint},
    {"orvex project", Hint},
    {"orvex project create", Hint},
    {"orvex project delete", Hint},
    {"orvex template", Hint},
    {"orvex template deploy", Validate},
    {"orvex template info", Hint},
    {"orvex config set", Quiet},
    {"orvex config show", Quiet},
    {"orvex update", Quiet},
    {"orvex chat send", Hint},
    {"orvex chat read", Hint},
    {"orvex help", Quiet},
    {"orvex man", Hint},
};

TEST(DeclarationsTest, EveryRunnableCommandDeclaresWhatTheTableSays) {
  std::unique_ptr<cli::Command> root = newRootCommand();
  registerCommands(*root);
  cli::addBuiltins(*root);
  int checked = 0;
  std::function<void(const cli::Command&)> walk = [&](const cli::Command& command) {
    if (command.runnable()) {
      auto row = kDeclared.find(command.commandPath());
      if (row == kDeclared.end()) {
        ADD_FAILURE() << command.commandPath() << " has no row in the table";
      } else {
        EXPECT_EQ(contextUseOf(command), row->second) << command.commandPath();
        EXPECT_EQ(shouldValidateContext(command), row->second == Validate) << command.commandPath();
        ++checked;
      }
    }
    for (const auto& child : command.commands()) walk(*child);
  };
  walk(*root);
  EXPECT_GE(checked, 8);  // login, project (3), config (2), help, man at least
}

// Listing across all workspaces needs no configured workspace, whatever the command declares.
TEST(DeclarationsTest, TheAllFlagTurnsValidationOff) {
  Command command(ContextUse::Validate);
  command.use = "service";
  command.flags().addBool("all", 0, false, "All workspaces");
  EXPECT_TRUE(shouldValidateContext(command));
  command.flag("all")->values = {"true"};
  EXPECT_FALSE(shouldValidateContext(command));
}

}  // namespace
}  // namespace orvex::cmd
