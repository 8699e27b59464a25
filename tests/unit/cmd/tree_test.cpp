// The whole command tree as users meet it: every command path with its usage line, aliases,
// argument rule, what the pre-run hook does before it (its context use) and flags. The table is the
// reference; the registered tree must match it row for row, and a command added to the tree without
// a row here fails.
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "cli/command.h"
#include "cmd/command.h"
#include "cmd/context_check.h"
#include "cmd/root.h"

namespace orvex::cmd {
namespace {

using cli::ArgsVerdict;
using cli::FlagKind;

// What a command does with its positional arguments. expectedVerdict turns a kind into the verdict
// for a given count; Group and Builtin are left out of that comparison, since a group is checked
// for having no handler and the parser's own commands are not checked for their rule.
enum class RuleKind {
  Group,    // no handler: shows its help
  None,     // no positional argument: the usage error for the first one
  Free,     // any count, extra words ignored
  Counted,  // min..max: help and failure outside
  AtLeast,  // min or more: the usage error below
  Builtin,  // the parser's own commands decide for themselves
};

// The bounds have a meaning for Counted, which reads both, and for AtLeast, which reads min. The
// other kinds leave them at 0, which is then no limit.
struct Rule {
  RuleKind kind = RuleKind::Free;
  int min = 0;
  int max = 0;
};

// The constants without bounds set the kind and keep the default 0 for min and max.
constexpr Rule kGroup{RuleKind::Group};
constexpr Rule kNone{RuleKind::None};
constexpr Rule kFree{RuleKind::Free};
constexpr Rule kBuiltin{RuleKind::Builtin};
// Equal bounds also select the wording of the expected message: exactly(2) gives "accepts 2".
constexpr Rule exactly(int n) {
  return {RuleKind::Counted, n, n};
}
// The lower bound 0 selects the wording "accepts at most", so between(0, n) would be the same
// rule.
constexpr Rule atMost(int n) {
  return {RuleKind::Counted, 0, n};
}
// Both ends are included: between(2, 3) accepts 2 and 3 arguments and refuses 1 and 4.
constexpr Rule between(int min, int max) {
  return {RuleKind::Counted, min, max};
}
// The 0 for max is a filler that is not read for this kind; it does not mean that no argument is
// allowed.
constexpr Rule atLeast(int n) {
  return {RuleKind::AtLeast, n, 0};
}

// The expected state of one flag. Values are held as the parser's flag holds them, so FlagsMatch
// can compare field by field; the order of the rows within a command does not matter, because
// flags are paired by name.
struct FlagRow {
  std::string name;
  // 0 means that the flag has no shorthand.
  char shorthand = 0;
  FlagKind kind = FlagKind::Text;
  std::string defaultValue;  // as help shows it
  bool hidden = false;
};

// The default becomes the text "true" or "false", because a flag's default is compared as text.
FlagRow boolFlag(std::string name, char shorthand = 0, bool defaultValue = false) {
  return {std::move(name), shorthand, FlagKind::Bool, defaultValue ? "true" : "false"};
}
// The default is passed as text, so 100 lines are written "100"; a flag without a stated default
// is expected to show "0".
FlagRow intFlag(std::string name, char shorthand = 0, std::string defaultValue = "0") {
  return {std::move(name), shorthand, FlagKind::Int, std::move(defaultValue)};
}
FlagRow textFlag(std::string name, char shorthand = 0, std::string defaultValue = "") {
  return {std::move(name), shorthand, FlagKind::Text, std::move(defaultValue)};
}
// List flags in the table have neither a shorthand nor a default, so the helper takes the name
// alone.
FlagRow listFlag(std::string name) {
  return {std::move(name), 0, FlagKind::TextList, ""};
}
// Works on its own copy and returns it, so it can wrap the result of the other helpers, as in
// hiddenFlag(intFlag("deploy-logs")).
FlagRow hiddenFlag(FlagRow flag) {
  flag.hidden = true;
  return flag;
}

// The constants are optionals so that a row can hold either a context use or kNoHandler in the
// same field.
constexpr std::optional<ContextUse> Quiet = ContextUse::Quiet;
constexpr std::optional<ContextUse> Hint = ContextUse::Hint;
constexpr std::optional<ContextUse> Validate = ContextUse::Validate;
constexpr std::optional<ContextUse> kNoHandler = std::nullopt;

// One command as the tests expect it. The path is the key that pairs a row with a command of the
// tree; the other fields are compared with that command. Rows are filled by position, so a new
// field belongs at the end with a default, or each row has to change.
struct Row {
  std::string path;
  std::string use;
  std::vector<std::string> aliases;
  Rule rule;
  // What the pre-run hook does before the command runs (none for a group without a handler):
  // commands that act on services inside a project are validated; the others that run inside
  // a workspace show the hint line; account-wide commands, login and config do neither.
  std::optional<ContextUse> context;
  std::vector<FlagRow> flags;  // the command's own flags (the root's: its persistent ones)
  bool hidden = false;
};

// Flags shared by deploy and redeploy after their own.
std::vector<FlagRow> withServiceFlags(std::vector<FlagRow> flags) {
  // The elements of a braced list are const, so each is copied into the loop variable and moved on
  // from there.
  for (FlagRow flag : {textFlag("memory", 0, "256Mi"), textFlag("vcpu", 0, "0.25"), listFlag("env"),
                       listFlag("env-file"), textFlag("build-command"), textFlag("start-command"),
                       textFlag("root-dir"), textFlag("publish-dir"), textFlag("dockerfile"),
                       textFlag("buildpack", 0, "railpack"), intFlag("destroy-timeout-seconds")}) {
    flags.push_back(std::move(flag));
  }
  return flags;
}

// The detail-view options of `status` and `service <name>`.
std::vector<FlagRow> detailFlags(bool withTemplate) {
  std::vector<FlagRow> flags = {boolFlag("env", 'e')};
  // `service` has --template and `status` does not; this is the one difference between their
  // detail flags.
  if (withTemplate) flags.push_back(boolFlag("template", 't'));
  // The hidden flag is listed like the others, since a flag that is in the tree without a row
  // fails.
  for (FlagRow flag :
       {intFlag("build-logs"), hiddenFlag(intFlag("deploy-logs")), intFlag("runtime-logs"),
        textFlag("metrics"), textFlag("log-query"), textFlag("since"), textFlag("until")}) {
    flags.push_back(std::move(flag));
  }
  return flags;
}

std::vector<FlagRow> serviceFlags() {
  // --all belongs to `service` alone among the two detail views, so it is added here and not in
  // detailFlags.
  std::vector<FlagRow> flags = {boolFlag("all")};
  // The temporary vector lives until the loop ends, so its elements can be moved out by reference.
  for (FlagRow& flag : detailFlags(true)) flags.push_back(std::move(flag));
  return flags;
}

// Every command path in attachment order: a group's subcommands follow it.
const std::vector<Row>& table() {
  // Built once on the first call and then shared by all tests. A new command needs its row at the
  // place where it is attached: after its parent and after the siblings attached before it. The
  // path is made of command names, while the second field is the full usage line with its
  // arguments. Bounds count all positional words: "secret set" with between(2, 100) takes the
  // service and up to 99 pairs.
  static const std::vector<Row> rows = {
      {"orvex",
       "orvex",
       {},
       kGroup,
       kNoHandler,
       {boolFlag("json"), textFlag("api-key"), textFlag("workspace", 'w'), textFlag("project"),
        textFlag("api-url"), textFlag("oauth-url"), textFlag("web-url")}},
      {"orvex login",
       "login",
       {},
       kNone,
       Quiet,
       {boolFlag("global", 0, true), textFlag("api-key")}},
      {"orvex whoami", "whoami", {"account"}, kFree, Quiet, {}},
      {"orvex deploy",
       "deploy <name> [flags]",
       {},
       exactly(1),
       Validate,
       withServiceFlags({textFlag("repo", 'r'), intFlag("port", 'p'), textFlag("host", 0, "orvex"),
                         textFlag("branch", 0, "main"), textFlag("region", 0, "eu-central-1"),
                         textFlag("image"), boolFlag("wait")})},
      {"orvex service", "service [name]", {"services"}, atMost(1), Validate, serviceFlags()},
      {"orvex repo", "repo", {"repos"}, kGroup, kNoHandler, {}},
      {"orvex repo create",
       "create <name>",
       {},
       exactly(1),
       Validate,
       {textFlag("host", 0, "orvex"), textFlag("description")}},
      {"orvex repo token", "token <name>", {}, exactly(1), Hint, {textFlag("host", 0, "orvex")}},
      {"orvex status", "status <name>", {}, exactly(1), Validate, detailFlags(false)},
      {"orvex metrics", "metrics <name>", {}, exactly(1), Validate, {textFlag("range", 'r', "1h")}},
      {"orvex redeploy",
       "redeploy <name>",
       {},
       exactly(1),
       Validate,
       withServiceFlags({textFlag("image"), boolFlag("wait")})},
      {"orvex workspace", "workspace", {"workspaces", "ws"}, kFree, Quiet, {}},
      {"orvex workspace create",
       "create <name> <slug>",
       {},
       exactly(2),
       Hint,
       {textFlag("description")}},
      {"orvex workspace delete", "delete <slug>", {}, exactly(1), Hint, {}},
      {"orvex workspace members", "members <slug>", {}, exactly(1), Hint, {}},
      {"orvex workspace invite", "invite <slug> <user> [role]", {}, between(2, 3), Hint, {}},
      {"orvex workspace invites", "invites [slug]", {}, atMost(1), Hint, {}},
      {"orvex workspace accept-invite", "accept-invite <invite-id>", {}, exactly(1), Hint, {}},
      {"orvex workspace decline-invite", "decline-invite <invite-id>", {}, exactly(1), Hint, {}},
      {"orvex workspace revoke-invite", "revoke-invite <invite-id>", {}, exactly(1), Hint, {}},
      {"orvex workspace remove-member", "remove-member <slug> <user-id>", {}, exactly(2), Hint, {}},
      {"orvex exec", "exec <service> -- <command...>", {}, atLeast(2), Validate, {}},
      {"orvex logs",
       "logs <name>",
       {},
       exactly(1),
       Validate,
       {boolFlag("build"), hiddenFlag(boolFlag("deploy")), intFlag("lines", 'n', "100"),
        textFlag("query"), textFlag("since"), textFlag("until")}},
      {"orvex secret", "secret", {"secrets", "env"}, kGroup, kNoHandler, {}},
      {"orvex secret import",
       "import <service>",
       {},
       exactly(1),
       Validate,
       {textFlag("file"), boolFlag("replace")}},
      {"orvex secret set",
       "set <service> KEY=VALUE [KEY=VALUE ...]",
       {},
       between(2, 100),
       Validate,
       {boolFlag("replace")}},
      {"orvex secret list", "list <service>", {}, exactly(1), Validate, {}},
      {"orvex secret delete", "delete <service> KEY [KEY ...]", {}, between(2, 100), Validate, {}},
      {"orvex secret unset", "unset <service> <key>", {}, exactly(2), Validate, {}},
      {"orvex delete", "delete <name>", {}, exactly(1), Validate, {boolFlag("yes", 'y')}},
      {"orvex domain", "domain", {"domains"}, kGroup, kNoHandler, {}},
      {"orvex domain add", "add <service> <domain>", {}, exactly(2), Validate, {}},
      {"orvex domain remove", "remove <service>", {}, exactly(1), Validate, {}},
      {"orvex dns", "dns", {}, kGroup, kNoHandler, {}},
      {"orvex dns zones", "zones", {}, kFree, Hint, {}},
      {"orvex dns records", "records <zone>", {}, exactly(1), Hint, {}},
      {"orvex dns add",
       "add <zone> <name> <type> <content>",
       {},
       exactly(4),
       Hint,
       {intFlag("ttl", 0, "300")}},
      {"orvex dns delete", "delete <zone> <record-id>", {}, exactly(2), Hint, {}},
      {"orvex project", "project", {"projects", "proj"}, kFree, Hint, {}},
      {"orvex project create", "create <name>", {}, exactly(1), Hint, {}},
      {"orvex project delete", "delete <slug>", {}, exactly(1), Hint, {boolFlag("yes", 'y')}},
      {"orvex template", "template [search]", {"templates"}, atMost(1), Hint, {}},
      {"orvex template deploy",
       "deploy <slug>",
       {},
       exactly(1),
       Validate,
       {textFlag("name"), textFlag("region"), listFlag("var")}},
      {"orvex template info", "info <slug>", {}, exactly(1), Hint, {}},
      {"orvex config", "config", {}, kGroup, kNoHandler, {}},
      {"orvex config set",
       "set [--workspace <slug>] [--project <slug>] [--api-url <url>] [--oauth-url <url>] "
       "[--web-url <url>]",
       {},
       kNone,
       Quiet,
       {boolFlag("global", 0, true), boolFlag("local"), textFlag("workspace", 'w'),
        textFlag("project", 'p'), textFlag("api-url"), textFlag("oauth-url"), textFlag("web-url")}},
      {"orvex config show", "show", {}, kNone, Quiet, {}},
      {"orvex update", "update", {}, kFree, Quiet, {}},
      {"orvex chat", "chat", {}, kGroup, kNoHandler, {}},
      {"orvex chat send", "send <message>", {}, exactly(1), Hint, {textFlag("channel")}},
      {"orvex chat read",
       "read",
       {},
       kFree,
       Hint,
       {textFlag("channel"), intFlag("cursor"), intFlag("limit", 0, "50")}},
      {"orvex help", "help [command]", {}, kBuiltin, Quiet, {}},
      {"orvex man", "man", {}, kBuiltin, Hint, {}, /*hidden=*/true},
  };
  return rows;
}

// Comparing names instead of enum values makes a failure readable: "int" against "text" rather
// than two numbers.
std::string kindName(FlagKind kind) {
  switch (kind) {
    case FlagKind::Bool:
      return "bool";
    case FlagKind::Int:
      return "int";
    case FlagKind::Text:
      return "text";
    case FlagKind::TextList:
      return "text list";
  }
  // Reached only by a value that is none of the enumerators; the return keeps the function defined
  // for it.
  return "?";
}

// A missing shorthand is the character 0, which would be invisible in a failure, so it is spelled
// out.
std::string shorthandName(char shorthand) {
  return shorthand == 0 ? "none" : std::string("-") + shorthand;
}

// Serves the same purpose for verdicts as kindName does for flag kinds.
std::string verdictName(ArgsVerdict::Kind kind) {
  switch (kind) {
    case ArgsVerdict::Kind::Ok:
      return "accepted";
    case ArgsVerdict::Kind::UsageError:
      return "usage error";
    case ArgsVerdict::Kind::HelpAndFail:
      return "help and failure";
  }
  return "?";
}

// What a command with `rule` makes of `count` positional arguments.
ArgsVerdict::Kind expectedVerdict(const Rule& rule, int count) {
  // With too few arguments the kinds differ in how they refuse: one argument gives help and
  // failure under between(2, 3) but a usage error under atLeast(2). There is no default branch, so
  // a compiler can warn when a new kind is not handled here.
  switch (rule.kind) {
    case RuleKind::None:
      return count == 0 ? ArgsVerdict::Kind::Ok : ArgsVerdict::Kind::UsageError;
    case RuleKind::Counted:
      return count >= rule.min && count <= rule.max ? ArgsVerdict::Kind::Ok
                                                    : ArgsVerdict::Kind::HelpAndFail;
    case RuleKind::AtLeast:
      return count >= rule.min ? ArgsVerdict::Kind::Ok : ArgsVerdict::Kind::UsageError;
    // Free accepts any count. Group and Builtin are listed to complete the switch; the argument
    // test skips them before it asks for a verdict.
    case RuleKind::Group:
    case RuleKind::Free:
    case RuleKind::Builtin:
      break;
  }
  return ArgsVerdict::Kind::Ok;
}

// Builds the complete tree anew for each test and indexes it by command path. Tests walk the table
// and look up each row with find, or walk the index to catch commands that have no row.
class TreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = newRootCommand();
    registerCommands(*root_);
    // The parser's help and man commands are attached after the program's own, which is why their
    // rows close the table.
    cli::addBuiltins(*root_);
    // A lambda cannot call itself by name, so it is held in a std::function that it captures by
    // reference.
    std::function<void(cli::Command&)> walk = [&](cli::Command& command) {
      // Has to run before a test reads the flags of the command, so it is done for the whole tree
      // here.
      command.settleBuiltinFlags();
      // A command is recorded before its children, which gives the order the table uses: a group,
      // then its subcommands.
      order_.push_back(command.commandPath());
      commands_[command.commandPath()] = &command;
      for (const auto& child : command.commands()) walk(*child);
    };
    walk(*root_);
  }

  // The command of a row, or nothing (reported by the test that pairs rows and commands).
  cli::Command* find(const Row& row) const {
    auto found = commands_.find(row.path);
    // Callers skip the row on a null result, so a missing command is reported once and not again
    // by each test.
    return found == commands_.end() ? nullptr : found->second;
  }

  // Owns the whole tree; the pointers in commands_ point into it and are valid as long as it
  // lives.
  std::unique_ptr<cli::Command> root_;
  std::map<std::string, cli::Command*> commands_;
  std::vector<std::string> order_;  // paths in attachment order
};

// Checks both directions, so neither the table nor the tree can gain or lose a command alone. The
// other tests skip rows without a command and rely on this one to report them.
TEST_F(TreeTest, EveryCommandHasARowAndEveryRowACommand) {
  std::set<std::string> rows;
  for (const Row& row : table()) {
    // insert reports false for a path that is already in the set, which reveals a row given twice.
    EXPECT_TRUE(rows.insert(row.path).second) << row.path << ": two rows";
    EXPECT_NE(find(row), nullptr) << row.path << ": has a row but no command in the tree";
  }
  for (const auto& [path, command] : commands_) {
    EXPECT_TRUE(rows.count(path)) << path << ": in the tree but has no row in the table";
  }
}

// Listings show commands in the order they were attached, so the order is part of the tree.
TEST_F(TreeTest, CommandsAreAttachedInTableOrder) {
  std::vector<std::string> expected;
  for (const Row& row : table()) {
    // Paths missing on either side are left out of both lists. Otherwise one missing command would
    // shift all that follow and be reported as a wrong order as well.
    if (commands_.count(row.path)) expected.push_back(row.path);
  }
  std::vector<std::string> actual;
  std::set<std::string> known(expected.begin(), expected.end());
  for (const std::string& path : order_) {
    if (known.count(path)) actual.push_back(path);
  }
  // The bound on both sizes keeps the loop inside the shorter list.
  for (size_t i = 0; i < expected.size() && i < actual.size(); ++i) {
    if (actual[i] != expected[i]) {
      ADD_FAILURE() << actual[i] << ": attached where the table has " << expected[i];
      // After the first difference the rest is usually shifted too, so one report is enough. If
      // whoami were attached before login, position 1 would be reported and the check would end.
      break;
    }
  }
}

TEST_F(TreeTest, UseAliasesAndHiddennessMatch) {
  for (const Row& row : table()) {
    const cli::Command* command = find(row);
    if (command == nullptr) continue;
    EXPECT_EQ(command->use, row.use) << row.path << ": use";
    // Aliases are compared as lists, so their order counts: {"workspaces", "ws"} does not match
    // {"ws", "workspaces"}.
    EXPECT_EQ(command->aliases, row.aliases) << row.path << ": aliases";
    EXPECT_EQ(command->hidden, row.hidden) << row.path << ": hidden";
  }
}

// Each rule is run on argument lists of every length around its bounds, and far past them.
TEST_F(TreeTest, ArgumentRulesMatch) {
  // 0 to 5 surround the small bounds, and 99 to 101 surround the upper bound of between(2, 100):
  // 100 is accepted and 101 refused. A rule with other large bounds needs its neighbours added
  // here.
  const std::vector<int> counts = {0, 1, 2, 3, 4, 5, 99, 100, 101};
  for (const Row& row : table()) {
    const cli::Command* command = find(row);
    if (command == nullptr || row.rule.kind == RuleKind::Builtin) continue;
    if (row.rule.kind == RuleKind::Group) {
      // A group is not run on argument lists, since without a handler it has no use for them.
      EXPECT_FALSE(command->runnable()) << row.path << ": rule: a group has no handler";
      continue;
    }
    EXPECT_TRUE(command->runnable()) << row.path << ": rule: has no handler";
    // A command without an argument rule accepts any count, which is just what Free asks for. If a
    // Free command does have a rule, it is still run below and must accept all counts.
    if (row.rule.kind == RuleKind::Free && !command->args) continue;
    // For the remaining kinds a missing rule is an error, and the loop below could not call it.
    if (!command->args) {
      ADD_FAILURE() << row.path << ": rule: accepts any count";
      continue;
    }
    for (int count : counts) {
      // The words are all alike, so the verdict can depend on nothing but their number.
      std::vector<std::string> args(static_cast<size_t>(count), "word");
      ArgsVerdict verdict = command->args(*command, args);
      ArgsVerdict::Kind expected = expectedVerdict(row.rule, count);
      EXPECT_EQ(verdictName(verdict.kind), verdictName(expected))
          << row.path << ": rule with " << count << " argument(s)";
      // The text is checked for this verdict alone; for usage errors the kind is enough here.
      if (verdict.kind == ArgsVerdict::Kind::HelpAndFail) {
        // The line on standard error says what the count should have been.
        std::string bound = row.rule.min == row.rule.max ? fmt::format("accepts {}", row.rule.max)
                            : row.rule.min == 0 ? fmt::format("accepts at most {}", row.rule.max)
                                                : fmt::format("accepts between {} and {}",
                                                              row.rule.min, row.rule.max);
        // With three arguments, exactly(2) gives "accepts 2 arg(s), received 3"; with two,
        // atMost(1) gives "accepts at most 1 arg(s), received 2".
        EXPECT_EQ(verdict.message, fmt::format("{} arg(s), received {}", bound, count)) << row.path;
      }
    }
  }
}

// Pairs the flags by name and checks both directions: a row without a flag and a flag without a
// row both fail.
TEST_F(TreeTest, FlagsMatch) {
  for (const Row& row : table()) {
    cli::Command* command = find(row);
    if (command == nullptr) continue;
    std::map<std::string, const cli::Flag*> actual;
    for (const auto& flag : command->flags().all()) actual[flag->name] = flag.get();
    // The root's row lists persistent flags, so both sets go into one map. A subcommand that
    // declares a persistent flag of its own needs a row for it too.
    for (const auto& flag : command->persistentFlags().all()) actual[flag->name] = flag.get();

    std::set<std::string> expectedNames;
    for (const FlagRow& expected : row.flags) {
      expectedNames.insert(expected.name);
      auto found = actual.find(expected.name);
      if (found == actual.end()) {
        ADD_FAILURE() << row.path << ": flag --" << expected.name << " is missing";
        // There is no flag to compare, and going on would dereference the end iterator.
        continue;
      }
      const cli::Flag& flag = *found->second;
      const std::string where = row.path + ": flag --" + expected.name;
      EXPECT_EQ(shorthandName(flag.shorthand), shorthandName(expected.shorthand))
          << where << " shorthand";
      EXPECT_EQ(kindName(flag.kind), kindName(expected.kind)) << where << " kind";
      // Defaults are compared as text, for example "true" for login's --global and "256Mi" for
      // --memory.
      EXPECT_EQ(flag.defaultValue, expected.defaultValue) << where << " default";
      EXPECT_EQ(flag.hidden, expected.hidden) << where << " hidden";
    }
    for (const auto& [name, flag] : actual) {
      // No row lists --help, so it must not turn up in these two sets; the next test looks it up
      // through flag() instead.
      EXPECT_TRUE(expectedNames.count(name)) << row.path << ": flag --" << name << " has no row";
    }
  }
}

// The parser's -h/--help reaches every command, its shorthand never taken by a flag of ours.
TEST_F(TreeTest, EveryCommandHasTheHelpFlag) {
  for (const auto& [path, command] : commands_) {
    const cli::Flag* help = command->flag("help");
    // ASSERT ends the test here, because the checks below dereference the pointer.
    ASSERT_NE(help, nullptr) << path << ": flag --help";
    EXPECT_EQ(help->kind, FlagKind::Bool) << path << ": flag --help kind";
    // If one of our own flags took "h", help would lose its shorthand and this would fail, so "h"
    // is not free for new flags.
    EXPECT_EQ(shorthandName(help->shorthand), "-h") << path << ": flag --help shorthand";
  }
}

// Each command declares its context use in its own file; the declaration must agree with the
// table.
TEST_F(TreeTest, EachCommandDeclaresTheContextUseOfItsRow) {
  for (const Row& row : table()) {
    cli::Command* command = find(row);
    if (command == nullptr) continue;
    SCOPED_TRACE(row.path);
    if (!command->runnable()) {
      // The row of a command without a handler has to hold kNoHandler, so a group that gains a
      // handler needs a context use in its row.
      EXPECT_EQ(row.context, std::nullopt) << "a group without a handler uses no context";
      continue;
    }
    // The value is dereferenced in the next check, so an empty optional has to end the test here.
    ASSERT_NE(row.context, std::nullopt) << "runnable, but the row names no context use";
    EXPECT_EQ(contextUseOf(*command), *row.context);
    // Validation must be asked for exactly when the row says Validate. The tree has parsed no
    // command line, so --all is not set on `service` and does not affect the result.
    EXPECT_EQ(shouldValidateContext(*command), row.context == Validate);
  }
}

// Listing across all workspaces needs no configured workspace, whatever the command declares.
TEST(ContextUseTest, TheAllFlagTurnsValidationOff) {
  // A command built by hand is enough: the decision depends on its declared use and its --all
  // flag, not on the tree.
  Command command(ContextUse::Validate);
  command.use = "service";
  command.flags().addBool("all", 0, false, "All workspaces");
  // Merely declaring the flag, with its default false, must leave validation on.
  EXPECT_TRUE(shouldValidateContext(command));
  // The value is set directly, as no command line is parsed in this test.
  command.flag("all")->values = {"true"};
  EXPECT_FALSE(shouldValidateContext(command));
}

}  // namespace
}  // namespace orvex::cmd
