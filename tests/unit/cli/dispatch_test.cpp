// The dispatch order: find the command, parse flags, --help/--version, group help, argument
// rule, then the pre-run hook and the handler.
#include <gtest/gtest.h>

#include "cli_fixture.h"

namespace orvex::cli {
namespace {

using testing::CliTree;
using Strings = std::vector<std::string>;

bool contains(const std::string& haystack, const std::string& needle) {
  return haystack.find(needle) != std::string::npos;
}

// The hook is set on the root alone but receives the command that was chosen, so the entry reads
// "hook:run", not "hook:app".
TEST(CliDispatch, RunsTheHookOfTheRootThenTheHandlerWithPositionalArguments) {
  CliTree tree;
  testing::RunResult r = tree.run({"run", "a", "b"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(tree.calls, (Strings{"hook:run", "run:run"}));
  EXPECT_EQ(tree.lastArgs, (Strings{"a", "b"}));
}

TEST(CliDispatch, AliasesAndNestedCommandsResolve) {
  CliTree tree;
  EXPECT_EQ(tree.run({"grp", "one"}).status, 0);
  EXPECT_EQ(tree.calls, (Strings{"hook:one", "run:one"}));
  // Root flags are accepted before and between the command words. -w takes "x" as its value, so
  // the lookup under `group` goes on with "one".
  EXPECT_EQ(tree.run({"--json", "group", "-w", "x", "one"}).status, 0);
  // CliTree::run clears `calls` first, so the list holds this run's two entries and none from the
  // run before.
  EXPECT_EQ(tree.calls, (Strings{"hook:one", "run:one"}));
  EXPECT_EQ(tree.run({"secret-tool"}).status, 0);  // hidden commands still run
  EXPECT_EQ(tree.calls, (Strings{"hook:secret-tool", "run:secret-tool"}));
}

TEST(CliDispatch, HelpComesBeforeTheArgumentRuleAndTheHook) {
  CliTree tree;
  // The second case has two arguments where the rule allows one, so it would fail with status 1 if
  // the rule were checked before -h.
  for (const Strings& args :
       {Strings{"exact", "--help"}, Strings{"exact", "a", "b", "-h"}, Strings{"help", "exact"}}) {
    testing::RunResult r = tree.run(args);
    EXPECT_EQ(r.status, 0);
    // find() settles the built-in flags, so the expected text lists the same flags as the help
    // printed by the run.
    EXPECT_EQ(r.out, helpText(tree.find({"exact"}), {}));
    EXPECT_EQ(r.err, "");
  }
  // The help command itself runs like any command, hook included.
  EXPECT_EQ(tree.calls, (Strings{"hook:help"}));
}

TEST(CliDispatch, FailedRuleShowsHelpThenAnEmptyLineAndFailsBeforeTheHook) {
  CliTree tree;
  for (const Strings& args : {Strings{"exact"}, Strings{"exact", "a", "b"}}) {
    testing::RunResult r = tree.run(args);
    EXPECT_EQ(r.status, 1);
    // The help and its closing empty line go to standard output; the reason goes to the error
    // stream, so each can be compared whole.
    EXPECT_EQ(r.out, helpText(tree.find({"exact"}), {}) + "\n");
    // One is taken off for the command word: {"exact"} received 0, {"exact", "a", "b"} received 2.
    EXPECT_EQ(r.err, "accepts 1 arg(s), received " + std::to_string(args.size() - 1) + "\n");
    EXPECT_TRUE(tree.calls.empty());
  }
}

TEST(CliDispatch, GroupWithoutHandlerShowsHelpWithoutTheHook) {
  CliTree tree;
  for (const Strings& args : {Strings{}, Strings{"group"}, Strings{"grp", "--help"}}) {
    testing::RunResult r = tree.run(args);
    EXPECT_EQ(r.status, 0);
    // No words at all select the root. The alias `grp` must show the same help as `group`, usage
    // path included.
    const Command& shown = args.empty() ? tree.root() : tree.find({"group"});
    EXPECT_EQ(r.out, helpText(shown, {}));
    EXPECT_TRUE(tree.calls.empty());
  }
}

// A mistyped subcommand under a group is a usage error, as under the root, not its help.
TEST(CliDispatch, UnknownWordUnderAGroupIsAUsageErrorWithSuggestions) {
  CliTree tree;
  // The first word that doesn't resolve is reported and "extra" is not mentioned. The message
  // names the group "app group" even though its alias was typed.
  testing::RunResult r = tree.run({"grp", "on", "extra"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "\n  ERROR\n"
            "  unknown command \"on\" for \"app group\".\n"
            "\n"
            "  Did you mean this?\n"
            "    one\n"
            "\n"
            "  Try --help for usage.\n"
            "\n");
  EXPECT_TRUE(tree.calls.empty());
}

TEST(CliDispatch, ExtraWordsUnderARunnableGroupArePositional) {
  CliTree tree;
  // `list` has both a handler and a subcommand. A word that matches no subcommand goes to the
  // handler, and no argument rule is set here to refuse it.
  EXPECT_EQ(tree.run({"list", "extra"}).status, 0);
  EXPECT_EQ(tree.calls, (Strings{"hook:list", "run:list"}));
  EXPECT_EQ(tree.lastArgs, (Strings{"extra"}));
}

TEST(CliDispatch, StandardRulesReportUsageErrorsBeforeTheHook) {
  CliTree tree;
  testing::RunResult r = tree.run({"exec", "svc"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(contains(r.err, "requires at least 2 arg(s), only received 1.")) << r.err;
  // A wrong count explains itself, so its block has no pointer to --help, unlike the unknown
  // command below.
  EXPECT_FALSE(contains(r.err, "Try --help")) << r.err;
  EXPECT_TRUE(tree.calls.empty());

  // noArgs() reports the surplus word as an unknown command, not as a count.
  r = tree.run({"set", "x"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(contains(r.err, "unknown command \"x\" for \"app set\".")) << r.err;
  EXPECT_TRUE(contains(r.err, "Try --help for usage.")) << r.err;
  EXPECT_TRUE(tree.calls.empty());
}

TEST(CliDispatch, UnknownWordUnderTheRootSuggestsCloseNames) {
  CliTree tree;
  testing::RunResult r = tree.run({"rnu", "--bogus"});  // the command is looked up first
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "\n  ERROR\n"
            "  unknown command \"rnu\" for \"app\".\n"
            "\n"
            "  Did you mean this?\n"
            "    run\n"
            "\n"
            "  Try --help for usage.\n"
            "\n");
  EXPECT_TRUE(tree.calls.empty());

  // A prefix also counts; hidden commands are never suggested; far words get no list.
  EXPECT_TRUE(contains(tree.run({"gr"}).err, "    group\n"));
  // One letter short of the hidden name, so closeness alone would have suggested it.
  EXPECT_FALSE(contains(tree.run({"secret-tol"}).err, "secret-tool"));
  EXPECT_FALSE(contains(tree.run({"zzzzzz"}).err, "Did you mean"));
  EXPECT_TRUE(contains(tree.run({"help", "rnu"}).err, "Did you mean this?"));
}

TEST(CliDispatch, VersionFlagOnTheRootOnly) {
  // One tree serves all the runs, so the last one, with an empty version, also shows that the flag
  // does not linger from earlier runs.
  CliTree tree;
  for (const char* flag : {"--version", "-v"}) {
    testing::RunResult r = tree.run({flag});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "app version 1.2.3\n");
  }
  // The flag is not inherited: under `run` it is refused like any unknown flag.
  EXPECT_EQ(tree.run({"run", "--version"}).status, 1);
  // Without a version there is no such flag.
  EXPECT_TRUE(contains(tree.run({"--version"}, "").err, "unknown flag: --version"));
}

TEST(CliDispatch, ManCommandIsHiddenAndWritesThePage) {
  CliTree tree;
  testing::RunResult r = tree.run({"man"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, manPage(tree.root()));
  // The run above has already attached the built-in commands, so the text is missing because `man`
  // is hidden, not because it was never added.
  EXPECT_FALSE(contains(helpText(tree.root(), {}), "Generates manpages"));
}

}  // namespace
}  // namespace orvex::cli
