// A generic command tree: commands with aliases, persistent and local flags, argument rules,
// dispatch, styled help, the usage-error block and a roff manual page. Knows nothing of orvex.
//
// The tree never prints on its own initiative and never ends the process: `execute` returns
// the exit status and writes only to the streams of the root (see `setOutput`).
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvex::cli {

class Command;
struct RunOptions;

enum class FlagKind { Bool, Int, Text, TextList };

struct Flag {
  std::string name;
  char shorthand = 0;  // 0: none
  FlagKind kind = FlagKind::Text;
  std::string defaultValue;  // as shown in help: "false", "0", "", "10"
  // Help text. A word in backquotes names the value placeholder shown in help ("`slug`").
  std::string usage;
  bool hidden = false;

  // Set while parsing.
  bool changed = false;             // given on the command line
  std::vector<std::string> values;  // every value given, in order (bools as "true"/"false")
};

// The flags one command declares, in declaration order.
class FlagSet {
 public:
  Flag& addBool(std::string name, char shorthand, bool defaultValue, std::string usage);
  Flag& addInt(std::string name, char shorthand, std::int64_t defaultValue, std::string usage);
  Flag& addText(std::string name, char shorthand, std::string defaultValue, std::string usage);
  // Repeatable: one value per occurrence, no comma splitting.
  Flag& addTextList(std::string name, char shorthand, std::string usage);

  Flag* lookup(std::string_view name);
  const Flag* lookup(std::string_view name) const;
  Flag* lookupShorthand(char shorthand);
  const std::vector<std::unique_ptr<Flag>>& all() const { return flags_; }

 private:
  Flag& add(std::string name, char shorthand, FlagKind kind, std::string defaultValue,
            std::string usage);
  std::vector<std::unique_ptr<Flag>> flags_;
};

// What an argument rule decides about the positional arguments.
struct ArgsVerdict {
  enum class Kind {
    Ok,
    UsageError,   // the wrapper prints `message` in its error block; exit status 1
    HelpAndFail,  // print the command's help and an empty line to stdout; exit status 1
  };
  Kind kind = Kind::Ok;
  std::string message;

  static ArgsVerdict ok() { return {}; }
  static ArgsVerdict usageError(std::string message) {
    return {Kind::UsageError, std::move(message)};
  }
  static ArgsVerdict helpAndFail() { return {Kind::HelpAndFail, {}}; }
};

using ArgsRule = std::function<ArgsVerdict(const Command&, const std::vector<std::string>&)>;
using Handler = std::function<void(Command&, const std::vector<std::string>&)>;

// The parser's standard rules.
ArgsRule noArgs();                 // "unknown command %q for %q" for the first argument
ArgsRule minimumNArgs(int count);  // "requires at least %d arg(s), only received %d"

class Command {
 public:
  Command();

  std::string use;  // usage line; its first word is the command's name
  std::vector<std::string> aliases;
  std::string shortDescription;
  std::string longDescription;
  std::string examples;  // lines beginning with "#" are shown as comments
  bool hidden = false;
  ArgsRule args;  // empty: any count, extra words ignored
  Handler run;    // empty: a group that shows its help
  // Runs before the handler of this command or any descendant (set on the root). Only the
  // nearest one up the tree runs.
  Handler persistentPreRun;

  FlagSet& flags() { return flags_; }
  FlagSet& persistentFlags() { return persistentFlags_; }
  const FlagSet& flags() const { return flags_; }
  const FlagSet& persistentFlags() const { return persistentFlags_; }

  // Attaches a subcommand; listings keep attachment order. Returns the attached command.
  Command& addCommand(std::unique_ptr<Command> child);
  const std::vector<std::unique_ptr<Command>>& commands() const { return children_; }
  Command* parent() const { return parent_; }
  Command& root();
  const Command& root() const;

  std::string name() const;         // first word of `use`
  std::string commandPath() const;  // "orvex config set"
  bool runnable() const { return static_cast<bool>(run); }
  bool hasSubcommands() const;                               // any subcommand, hidden or not
  bool hasVisibleSubcommands() const;                        // a subcommand that listings show
  Command* findCommand(std::string_view nameOrAlias) const;  // a direct subcommand

  // The release shown by --version; set on the root by `execute`.
  const std::string& version() const { return version_; }

  // Flags visible to this command: its local flags, its own persistent flags, then those of
  // its ancestors. A local flag hides an inherited one of the same name.
  Flag* flag(std::string_view name);
  const Flag* flag(std::string_view name) const;
  Flag* flagByShorthand(char shorthand);
  bool changed(std::string_view name) const;  // given on the command line
  bool getBool(std::string_view name) const;
  std::int64_t getInt(std::string_view name) const;
  std::string getText(std::string_view name) const;
  std::vector<std::string> getTextList(std::string_view name) const;

  // The flags that belong to this command (its local and own persistent flags and the
  // built-in --help, plus --version on a root that has a version), in declaration order.
  std::vector<Flag*> localFlags();
  std::vector<const Flag*> localFlags() const;
  // Persistent flags of the ancestors that this command inherits, nearest ancestor first,
  // without those hidden by a flag of the same name closer to this command.
  std::vector<Flag*> inheritedFlags();
  std::vector<const Flag*> inheritedFlags() const;

  // Streams of the current run (standard output and error unless a test set others on the
  // root; every command uses the root's).
  std::ostream& out() const;
  std::ostream& err() const;
  void setOutput(std::ostream* out, std::ostream* err);

 private:
  friend int execute(Command& root, const std::vector<std::string>& args,
                     const RunOptions& options);

  FlagSet flags_;
  FlagSet persistentFlags_;
  std::vector<std::unique_ptr<Command>> children_;
  Command* parent_ = nullptr;
  std::ostream* out_ = nullptr;
  std::ostream* err_ = nullptr;
  std::string version_;
  // Built in: -h/--help on every command, -v/--version on a root with a version. Their help
  // text and shorthand follow the command, so they are refreshed whenever they are listed.
  mutable Flag helpFlag_;
  mutable Flag versionFlag_;
};

struct RunOptions {
  // Shown by -v/--version as "<root name> version <version>". Empty: no version flag.
  std::string version;
};

// Runs one command line (arguments without the program name) through the tree and returns
// the exit status: 0 on success, 1 on a usage error or a failed argument rule. Adds the
// built-in `help` command, -h/--help, -v/--version on the root and the hidden `man` command.
// Handlers end the process themselves when they fail. A tree may be run more than once (the
// flags' values are cleared at the start of each run).
int execute(Command& root, const std::vector<std::string>& args, const RunOptions& options);

// Rendering, exposed for handlers and tests. Styles follow the process colour level.
std::string helpText(const Command& command);
// The styled ERROR block for `message`. Text after the first line (such as suggestions) is
// shown below the message. Usage errors end with the "Try --help for usage." line.
std::string usageErrorBlock(const std::string& message);
// A manual page of the whole tree in roff (man macros), for `man -l`.
std::string manPage(const Command& root);

}  // namespace orvex::cli
