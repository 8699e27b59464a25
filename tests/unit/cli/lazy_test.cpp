// Lazy subcommands: made only when a command line reaches them or the whole tree is read,
// listed from their entries meanwhile, and indistinguishable from eager ones in every text.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "cli/command.h"

namespace orvex::cli {
namespace {

struct Outcome {
  int status = 0;
  std::string out;
  std::string err;
};

// app
//   build, alias b   runnable, with -f/--fast
//   tools            a group with `one`
//   hidden-tool      hidden
// each attached eagerly or lazily; `made` counts what the factories built.
class Tree {
 public:
  // The factories capture `this`, so a Tree has to stay where it was built. Each entry repeats the
  // name, aliases and texts its factory sets, because a made command that differs from its entry
  // is an error.
  explicit Tree(bool lazy) {
    root_.use = "app";
    root_.shortDescription = "A test application";
    attach(lazy, {"build", {"b"}, "Build something", false, [this] { return build(); }});
    attach(lazy, {"tools", {}, "Some tools", false, [this] { return tools(); }});
    attach(lazy, {"hidden-tool", {}, "Hidden", true, [this] { return leaf("hidden-tool"); }});
    made.clear();  // an eager tree counts only what runs make later: nothing
  }

  Outcome run(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    RunContext context(out, err);
    // Each run goes to the same root_, so a command made by one run is still there for the next.
    int status = execute(root_, args, RunOptions{"1.0"}, context);
    return {status, out.str(), err.str()};
  }

  Command& root() { return root_; }
  std::map<std::string, int> made;

 private:
  void attach(bool lazy, LazyCommand entry) {
    if (lazy) {
      root_.addLazyCommand(std::move(entry));
    } else {
      // Here the entry's own texts go unused: the eager tree holds just what the factory returns.
      root_.addCommand(entry.make());
    }
  }

  std::unique_ptr<Command> leaf(const std::string& name) {
    ++made[name];
    auto c = std::make_unique<Command>();
    c->use = name;
    c->run = [](RunContext& context, Command& command, const std::vector<std::string>&) {
      context.out << "ran " << command.commandPath() << "\n";
    };
    if (name == "hidden-tool") c->shortDescription = "Hidden", c->hidden = true;
    return c;
  }

  std::unique_ptr<Command> build() {
    auto c = leaf("build");
    // Replaces the name set by leaf(), which has already counted it as "build". The first word
    // stays the command's name, so its path is still "app build".
    c->use = "build [target]";
    c->aliases = {"b"};
    c->shortDescription = "Build something";
    c->flags().addBool("fast", 'f', false, "Go fast");
    return c;
  }

  std::unique_ptr<Command> tools() {
    ++made["tools"];
    auto c = std::make_unique<Command>();
    c->use = "tools";
    c->shortDescription = "Some tools";
    c->addCommand(leaf("one"));
    return c;
  }

  Command root_;
};

TEST(CliLazy, OnlyTheCommandTheLineReachesIsMade) {
  Tree tree(true);
  EXPECT_EQ(tree.run({"--version"}).out, "app version 1.0\n");
  EXPECT_TRUE(tree.made.empty());

  // The alias is resolved from the entry, yet the printed path carries the command's name, not the
  // `b` that was typed.
  EXPECT_EQ(tree.run({"b", "-f", "x"}).out, "ran app build\n");
  EXPECT_EQ(tree.made, (std::map<std::string, int>{{"build", 1}}));
  EXPECT_EQ(tree.run({"build"}).out, "ran app build\n");  // made once
  EXPECT_EQ(tree.made["build"], 1);

  EXPECT_EQ(tree.run({"tools", "one"}).out, "ran app tools one\n");
  // Uses count() because made["hidden-tool"] would insert a zero entry.
  EXPECT_EQ(tree.made.count("hidden-tool"), 0u);
}

TEST(CliLazy, HelpAndSuggestionsComeFromTheEntriesAndMatchAnEagerTree) {
  Tree lazy(true), eager(false);
  // The eager tree is the reference, so the expected text is not written out. The two misspellings
  // compare the suggestions, and status and standard error must agree as well.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--help"}, {"help"}, {"buidl"}, {"tol"}, {"help", "nope"}}) {
    Outcome l = lazy.run(args), e = eager.run(args);
    EXPECT_EQ(l.status, e.status) << args[0];
    EXPECT_EQ(l.out, e.out) << args[0];
    EXPECT_EQ(l.err, e.err) << args[0];
  }
  // Has to stand before the `man` run, which makes every command. One factory call in the five
  // runs above would show here.
  EXPECT_TRUE(lazy.made.empty());
  // Equality alone would also hold if both pages lacked the command, so one known text is looked
  // for.
  EXPECT_NE(lazy.run({"--help"}).out.find("Build something"), std::string::npos);

  // Reading the whole tree makes everything, and the page is the eager tree's.
  EXPECT_EQ(lazy.run({"man"}).out, eager.run({"man"}).out);
  // `one` has no entry of its own: the tools factory makes it. The hidden command is made too.
  EXPECT_EQ(lazy.made, (std::map<std::string, int>{
                           {"build", 1}, {"hidden-tool", 1}, {"one", 1}, {"tools", 1}}));
  EXPECT_EQ(lazy.run({"build", "--help"}).out, eager.run({"build", "--help"}).out);
}

TEST(CliLazy, AnEntryThatDisagreesWithItsCommandIsAProgramError) {
  // Each entry departs from the command in one field: name, aliases, short description, then
  // hidden. The loop variable is a copy, so it can be given its factory and moved from.
  for (LazyCommand entry : {
           LazyCommand{"bilud", {"b"}, "Build something", false, {}},
           LazyCommand{"build", {}, "Build something", false, {}},
           LazyCommand{"build", {"b"}, "Build", false, {}},
           LazyCommand{"build", {"b"}, "Build something", true, {}},
       }) {
    Command root;
    root.use = "app";
    entry.make = [] {
      auto c = std::make_unique<Command>();
      c->use = "build [target]";
      c->aliases = {"b"};
      c->shortDescription = "Build something";
      return c;
    };
    std::string name = entry.name;
    root.addLazyCommand(std::move(entry));
    // The mismatch comes out at the lookup that makes the command, not when the entry is added.
    // The lookup uses the entry's name, so the first case asks for "bilud".
    EXPECT_THROW(root.findCommand(name), std::logic_error) << name;
  }
}

}  // namespace
}  // namespace orvex::cli
