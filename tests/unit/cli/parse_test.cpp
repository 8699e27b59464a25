// Flag parsing: every accepted form of a flag, and every malformed one as a usage error.
#include <gtest/gtest.h>

#include "cli_fixture.h"

namespace orvex::cli {
namespace {

using testing::CliTree;
using Strings = std::vector<std::string>;

// Runs command lines through a CliTree and checks what the flags hold afterwards, or which usage
// error came out. Accepted forms are a table of arguments and expected Parsed values, and read
// collects the actual ones through the getters of the command. Malformed forms are a second table,
// checked by status, message and the absence of calls. The table tests build a new tree for each
// case, while two other tests run one tree twice to see what a run leaves behind.
struct Parsed {
  // These initial values repeat the defaults of the run command, so a case names just what it
  // changes: {.lines = 5} still expects global to be true.
  bool all = false, brief = false, color = false, global = true, json = false;
  std::int64_t lines = 10;
  std::string name{}, workspace{};
  Strings tags{}, positional{};
};

struct ParseCase {
  const char* label;
  Strings args;
  Parsed want;
};

// The getters throw FlagError for a name the command cannot see, so this works just for commands
// that declare or inherit all these flags. The positional arguments come from the caller, because
// the tree records them, not the command.
Parsed read(const Command& run, const Strings& positional) {
  Parsed p;
  p.all = run.getBool("all");
  p.brief = run.getBool("brief");
  p.color = run.getBool("color");
  p.global = run.getBool("global");
  p.json = run.getBool("json");
  p.lines = run.getInt("lines");
  p.name = run.getText("name");
  p.workspace = run.getText("workspace");
  p.tags = run.getTextList("tag");
  p.positional = positional;
  return p;
}

TEST(CliParse, AcceptedForms) {
  // In a group of shorthands a bool lets the next letter follow, and a flag with a value takes the
  // rest: -abn7 sets a and b, then reads 7 for n. A bool takes a value only after "=", which is
  // why the x in "--global x" becomes positional. A text flag takes the next argument whatever it
  // looks like, so "--name -x" stores "-x".
  const ParseCase cases[] = {
      {"defaults", {"run"}, {}},
      {"combined bools", {"run", "-abc"}, {.all = true, .brief = true, .color = true}},
      {"attached value", {"run", "-n5"}, {.lines = 5}},
      {"separate value", {"run", "-n", "5"}, {.lines = 5}},
      {"shorthand =", {"run", "-n=5"}, {.lines = 5}},
      {"long =", {"run", "--lines=5"}, {.lines = 5}},
      {"long separate", {"run", "--lines", "5"}, {.lines = 5}},
      {"negative value", {"run", "--lines", "-5"}, {.lines = -5}},
      {"bools then value", {"run", "-abn7"}, {.all = true, .brief = true, .lines = 7}},
      {"bool =false", {"run", "--global=false", "-a=false"}, {.global = false}},
      {"bool takes no value", {"run", "--global", "x"}, {.positional = {"x"}}},
      {"repeated list, no comma split",
       {"run", "-t", "a,b", "--tag=c", "-td", "--tag", "e"},
       {.tags = {"a,b", "c", "d", "e"}}},
      {"last value wins", {"run", "-n1", "-n2"}, {.lines = 2}},
      {"interspersed", {"run", "x", "--name", "n", "y"}, {.name = "n", .positional = {"x", "y"}}},
      {"double dash ends flags",
       {"run", "a", "--", "-n", "5", "--bogus"},
       {.positional = {"a", "-n", "5", "--bogus"}}},
      {"lone dash is positional", {"run", "-"}, {.positional = {"-"}}},
      {"inherited flag before the command",
       {"-w", "ws", "--json", "run"},
       {.json = true, .workspace = "ws"}},
      {"alias", {"r", "-w", "ws"}, {.workspace = "ws"}},
      {"text value may start with a dash", {"run", "--name", "-x"}, {.name = "-x"}},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.label);
    CliTree tree;
    testing::RunResult r = tree.run(c.args);
    ASSERT_EQ(r.status, 0) << r.err;
    // The exact list shows that the hook ran once before the command, and that the alias and
    // leading root flags still led to run.
    ASSERT_EQ(tree.calls, (Strings{"hook:run", "run:run"}));
    Parsed got = read(tree.find({"run"}), tree.lastArgs);
    const Parsed& want = c.want;
    // Fields are compared one by one, so a failure names the flag that differs.
    EXPECT_EQ(got.all, want.all);
    EXPECT_EQ(got.brief, want.brief);
    EXPECT_EQ(got.color, want.color);
    EXPECT_EQ(got.global, want.global);
    EXPECT_EQ(got.json, want.json);
    EXPECT_EQ(got.lines, want.lines);
    EXPECT_EQ(got.name, want.name);
    EXPECT_EQ(got.workspace, want.workspace);
    EXPECT_EQ(got.tags, want.tags);
    EXPECT_EQ(got.positional, want.positional);
  }
}

TEST(CliParse, ChangedRecordsWhatWasGivenNotWhatDiffersFromTheDefault) {
  CliTree tree;
  // Both values equal the defaults, so a check by comparing values would wrongly report them as
  // unchanged.
  ASSERT_EQ(tree.run({"run", "--lines=10", "--global=true"}).status, 0);
  // This reference is used again after the second run, so a run must reset the commands in place
  // and not replace them.
  const Command& run = tree.find({"run"});
  EXPECT_TRUE(run.changed("lines"));
  EXPECT_TRUE(run.changed("global"));
  EXPECT_FALSE(run.changed("name"));
  EXPECT_FALSE(run.changed("json"));

  // A second run of the same tree starts from the defaults again.
  ASSERT_EQ(tree.run({"run"}).status, 0);
  EXPECT_FALSE(run.changed("lines"));
  EXPECT_EQ(run.getInt("lines"), 10);
}

struct ErrorCase {
  Strings args;
  // Matched as a part of stderr. Messages that end in "flag: " leave the reason after it open.
  std::string message;
};

TEST(CliParse, MalformedFlagsAreUsageErrors) {
  // Inside a group the message quotes what is left when parsing stops: -abx has used up a and b,
  // so it reports 'x' in -x. The twenty nines exceed the largest 64-bit integer,
  // 9223372036854775807. --version is listed in the root's help but is not passed down to
  // subcommands.
  const ErrorCase cases[] = {
      {{"run", "--bogus"}, "unknown flag: --bogus"},
      {{"run", "--bogus=1"}, "unknown flag: --bogus"},
      {{"run", "-x"}, "unknown shorthand flag: 'x' in -x"},
      {{"run", "-abx"}, "unknown shorthand flag: 'x' in -x"},
      {{"run", "--lines"}, "flag needs an argument: --lines"},
      {{"run", "-an"}, "flag needs an argument: 'n' in -n"},
      {{"run", "--lines=abc"}, "invalid argument \"abc\" for \"-n, --lines\" flag: "},
      {{"run", "-n", "1.5"}, "invalid argument \"1.5\" for \"-n, --lines\" flag: "},
      {{"run", "-n", "99999999999999999999"}, "invalid argument \"99999999999999999999\""},
      {{"run", "--global=maybe"}, "invalid argument \"maybe\" for \"--global\" flag: "},
      {{"group", "one", "--version"}, "unknown flag: --version"},
      {{"set", "--secret", "x"}, "unknown flag: --secret"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.message);
    CliTree tree;
    testing::RunResult r = tree.run(c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Try --help for usage."), std::string::npos) << r.err;
    // A parse error comes before any handler: neither the hook nor the command may have run, even
    // if earlier flags were valid.
    EXPECT_TRUE(tree.calls.empty());
  }
}

TEST(CliParse, LocalFlagHidesTheInheritedOneOfTheSameName) {
  CliTree tree;
  ASSERT_EQ(tree.run({"set", "-w", "mine"}).status, 0);
  EXPECT_EQ(tree.find({"set"}).getText("workspace"), "mine");
  // Looks at the root's own flag, since a lookup through set would find the local one and hide a
  // value stored in the wrong place.
  const Flag* rootWorkspace = tree.root().persistentFlags().lookup("workspace");
  EXPECT_FALSE(rootWorkspace->changed);
  EXPECT_TRUE(rootWorkspace->values.empty());

  ASSERT_EQ(tree.run({"set", "--workspace=long", "--json"}).status, 0);
  EXPECT_EQ(tree.find({"set"}).getText("workspace"), "long");
  EXPECT_TRUE(tree.root().persistentFlags().lookup("workspace")->values.empty());
  // Hiding works by name: json is not redeclared by set, so the root's flag still reaches it.
  EXPECT_TRUE(tree.find({"set"}).getBool("json"));
}

// A misspelt or mistyped read is a fault of the program: it must not quietly read as empty.
TEST(CliParse, ReadingAnUndeclaredFlagOrAsAnotherKindThrows) {
  CliTree tree;
  ASSERT_EQ(tree.run({"run", "--name", "n"}).status, 0);
  const Command& run = tree.find({"run"});
  EXPECT_THROW(run.getText("nmae"), FlagError);
  EXPECT_THROW(run.changed("nmae"), FlagError);
  // From here the flags exist but hold another kind: name is text, all is a bool and tag is a
  // list.
  EXPECT_THROW(run.getBool("name"), FlagError);
  EXPECT_THROW(run.getInt("all"), FlagError);
  EXPECT_THROW(run.getText("tag"), FlagError);
  EXPECT_THROW(tree.find({"exact"}).getBool("all"), FlagError);  // a sibling's flag
  EXPECT_EQ(run.flag("nmae"), nullptr);                          // a lookup may miss
}

}  // namespace
}  // namespace orvex::cli
