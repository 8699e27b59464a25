// A small command tree for the cli tests, run with captured streams.
#pragma once

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command.h"
#include "term/style.h"

namespace orvex::cli::testing {

struct RunResult {
  int status = 0;
  std::string out;
  std::string err;
};

// app (persistent --json, -w/--workspace; pre-run hook)
//   run, alias r   local -a -b -c, -n/--lines int (10), --name, -t/--tag list, --global (true),
//                  hidden --secret
//   group, alias grp (no handler)
//     one
//   set            local -w/--workspace shadowing the root's; no arguments
//   exact          exactly one argument, else help and fail
//   exec           at least two arguments
//   list           runnable, with a subcommand `sub`
//   secret-tool    hidden
class CliTree {
 public:
  CliTree() {
    root_ = std::make_unique<Command>();
    root_->use = "app";
    root_->shortDescription = "A test application";
    root_->persistentFlags().addBool("json", 0, false, "Output as JSON");
    root_->persistentFlags().addText("workspace", 'w', "", "Workspace `slug`");
    root_->persistentPreRun = [this](RunContext&, Command& c, const std::vector<std::string>&) {
      calls.push_back("hook:" + c.name());
    };

    auto run = leaf("run", "Run something");
    run->use = "run [args...]";
    run->aliases = {"r"};
    run->examples = "  # Run it\n  app run -n 5";
    FlagSet& f = run->flags();
    f.addBool("all", 'a', false, "All");
    f.addBool("brief", 'b', false, "Brief");
    f.addBool("color", 'c', false, "Color");
    f.addInt("lines", 'n', 10, "Number of lines");
    f.addText("name", 0, "", "A name");
    f.addTextList("tag", 't', "Tag, repeatable");
    f.addBool("global", 0, true, "Save globally");
    f.addText("secret", 0, "", "Not shown").hidden = true;
    root_->addCommand(std::move(run));

    auto group = std::make_unique<Command>();
    group->use = "group";
    group->aliases = {"grp"};
    group->shortDescription = "A group";
    group->addCommand(leaf("one", "First"));
    root_->addCommand(std::move(group));

    auto set = leaf("set", "Set values");
    set->args = noArgs();
    set->flags().addText("workspace", 'w', "", "Default workspace");
    root_->addCommand(std::move(set));

    auto exact = leaf("exact", "Exactly one");
    exact->use = "exact <name>";
    exact->args = [](const Command&, const std::vector<std::string>& args) {
      return args.size() == 1 ? ArgsVerdict::ok()
                              : ArgsVerdict::helpAndFail("accepts 1 arg(s), received " +
                                                         std::to_string(args.size()));
    };
    root_->addCommand(std::move(exact));

    auto exec = leaf("exec", "At least two");
    exec->args = minimumNArgs(2);
    root_->addCommand(std::move(exec));

    auto list = leaf("list", "Runnable group");
    list->addCommand(leaf("sub", "A subcommand"));
    root_->addCommand(std::move(list));

    auto hidden = leaf("secret-tool", "Hidden");
    hidden->hidden = true;
    root_->addCommand(std::move(hidden));
  }

  RunResult run(const std::vector<std::string>& args, std::string version = "1.2.3") {
    out_.str("");
    err_.str("");
    calls.clear();
    lastArgs.clear();
    RunContext context(out_, err_);
    context.errIsTerminal = errIsTerminal;
    int status = execute(*root_, args, RunOptions{std::move(version)}, context);
    return {status, out_.str(), err_.str()};
  }

  // The commands, with their built-in flags settled as a run would leave them.
  Command& root() {
    root_->settleBuiltinFlags();
    return *root_;
  }
  Command& find(const std::vector<std::string>& path) {
    Command* c = root_.get();
    for (const std::string& word : path) c = c->findCommand(word);
    c->settleBuiltinFlags();
    return *c;
  }

  std::vector<std::string> calls;     // "hook:<name>" and "run:<name>" in order
  std::vector<std::string> lastArgs;  // positional arguments of the last handler
  bool errIsTerminal = false;         // whether the error stream counts as a terminal

 private:
  std::unique_ptr<Command> leaf(const std::string& name, const std::string& description) {
    auto c = std::make_unique<Command>();
    c->use = name;
    c->shortDescription = description;
    c->run = [this](RunContext&, Command& command, const std::vector<std::string>& args) {
      calls.push_back("run:" + command.name());
      lastArgs = args;
    };
    return c;
  }

  std::unique_ptr<Command> root_;
  std::ostringstream out_, err_;
};

}  // namespace orvex::cli::testing
