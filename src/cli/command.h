// A generic command tree: commands with aliases, persistent and local flags, argument rules,
// dispatch, styled help, the usage-error block and a roff manual page. Knows nothing of orvex.
//
// The tree never prints on its own initiative and never ends the process: `execute` returns
// the exit status and writes only to the streams of the run context it is given.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "term/streams.h"
#include "term/style.h"

namespace orvex::cli {

class Command;
struct RunOptions;

// What one run of a command line writes to. An application derives from it to hand its
// handlers more (settings, clients, a clock); handlers receive the object `execute` was given.
struct RunContext {
  RunContext(std::ostream& out, std::ostream& err) : out(out), err(err) {}
  explicit RunContext(term::StandardStreams) : out(stdout, nullptr), err(stderr, stdout) {}
  RunContext(const RunContext&) = delete;
  RunContext& operator=(const RunContext&) = delete;
  virtual ~RunContext() = default;

  term::Output out;
  term::Output err;
  bool errIsTerminal = false;
  // The colour level everything written to `out` renders with (help included), and that of
  // the usage-error block, which follows `err`: none unless the stream is a terminal (or
  // colour is forced), decided by whoever builds the context.
  term::ColorLevel colorLevel = term::ColorLevel::None;
  term::ColorLevel errColorLevel = term::ColorLevel::None;
  term::Palette palette() const { return term::Palette(colorLevel); }
  term::Palette errPalette() const { return term::Palette(errColorLevel); }
  // Columns of the terminal `out` writes to; 0 when it is no terminal. Help wraps its lines to
  // it; output that is not a terminal is never wrapped.
  int width = 0;
};

// Reading a flag a command does not declare, or reading it as the wrong kind, is a mistake in
// the program, not in the command line: it throws this instead of reading as empty.
class FlagError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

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
    HelpAndFail,  // print the command's help and an empty line to stdout, `message` on a
                  // line of its own to stderr; exit status 1
  };
  Kind kind = Kind::Ok;
  std::string message;

  static ArgsVerdict ok() { return {}; }
  static ArgsVerdict usageError(std::string message) {
    return {Kind::UsageError, std::move(message)};
  }
  static ArgsVerdict helpAndFail(std::string message) {
    return {Kind::HelpAndFail, std::move(message)};
  }
};

// A section the application adds to its manual page after the commands: running text, then
// tagged entries (a term in bold and its description).
struct ManSection {
  std::string title;  // "ENVIRONMENT"
  std::string text;
  std::vector<std::pair<std::string, std::string>> entries;
};

// A subcommand known by what listings show of it until the command line reaches it: `make`
// builds it then (see Command::addLazyCommand). The command made must agree with the entry.
struct LazyCommand {
  std::string name;
  std::vector<std::string> aliases;
  std::string shortDescription;
  bool hidden = false;
  std::function<std::unique_ptr<Command>()> make;
};

using ArgsRule = std::function<ArgsVerdict(const Command&, const std::vector<std::string>&)>;
using Handler = std::function<void(RunContext&, Command&, const std::vector<std::string>&)>;

// The parser's standard rules.
ArgsRule noArgs();                 // "unknown command %q for %q" for the first argument
ArgsRule minimumNArgs(int count);  // "requires at least %d arg(s), only received %d"

class Command {
 public:
  Command();
  Command(const Command&) = delete;
  Command& operator=(const Command&) = delete;
  // Applications may derive from Command to attach their own declarations to it.
  virtual ~Command() = default;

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
  // Extra sections of the manual page (read from the root), made only when the page is.
  std::function<std::vector<ManSection>()> manSections;

  FlagSet& flags() { return flags_; }
  FlagSet& persistentFlags() { return persistentFlags_; }
  const FlagSet& flags() const { return flags_; }
  const FlagSet& persistentFlags() const { return persistentFlags_; }

  // Attaches a subcommand; listings keep attachment order. Returns the attached command.
  Command& addCommand(std::unique_ptr<Command> child);
  // Attaches a subcommand that is built only when something needs more of it than its entry
  // tells: a command line that names it, or a walk of the whole tree. Start-up then pays
  // only for the commands a run reaches.
  void addLazyCommand(LazyCommand entry);
  // The subcommands, every one built (lazy ones are made here).
  const std::vector<std::unique_ptr<Command>>& commands() const;
  // The subcommands as listings see them, without making the lazy ones: of a command not yet
  // made only the name, aliases, short description and hidden are there.
  const std::vector<std::unique_ptr<Command>>& listedCommands() const { return children_; }
  Command* parent() const { return parent_; }
  Command& root();
  const Command& root() const;

  std::string name() const;         // first word of `use`
  std::string commandPath() const;  // "orvex config set"
  bool runnable() const { return static_cast<bool>(run); }
  bool hasSubcommands() const;                               // any subcommand, hidden or not
  bool hasVisibleSubcommands() const;                        // a subcommand that listings show
  Command* findCommand(std::string_view nameOrAlias) const;  // a direct subcommand, made

  // The release shown by --version; set on the root by `execute`.
  const std::string& version() const { return version_; }

  // Whether this is the parser's built-in `help` command.
  bool isHelpCommand() const { return builtin_ == Builtin::Help; }

  // Flags visible to this command: its local flags, its own persistent flags, then those of
  // its ancestors. A local flag hides an inherited one of the same name. Lookups return
  // nullptr for a name no flag has.
  Flag* flag(std::string_view name);
  const Flag* flag(std::string_view name) const;
  Flag* flagByShorthand(char shorthand);

  // Typed reads of the flags in force for this run. Each throws FlagError when the command
  // sees no flag of that name, or when the flag is of another kind.
  bool changed(std::string_view name) const;  // given on the command line
  bool getBool(std::string_view name) const;
  std::int64_t getInt(std::string_view name) const;
  std::string getText(std::string_view name) const;
  std::vector<std::string> getTextList(std::string_view name) const;

  // The flags that belong to this command (its local and own persistent flags and the
  // built-in --help, plus --version on a root that has a version), in declaration order.
  // Reading them changes nothing.
  std::vector<Flag*> localFlags();
  std::vector<const Flag*> localFlags() const;
  // Persistent flags of the ancestors that this command inherits, nearest ancestor first,
  // without those hidden by a flag of the same name closer to this command.
  std::vector<Flag*> inheritedFlags();
  std::vector<const Flag*> inheritedFlags() const;

  // Brings the built-in flags' help text and shorthand up to date with the command's name
  // and the flags it sees. The parser does it for every command it reaches; call it for a
  // command rendered outside a run.
  void settleBuiltinFlags();

 private:
  friend int execute(Command& root, const std::vector<std::string>& args, const RunOptions& options,
                     RunContext& context);
  friend void addBuiltins(Command& root);
  enum class Builtin { None, Help, Man };

  // Replaces the stand-in at children_[index] with the command its entry makes.
  Command& make(size_t index) const;

  FlagSet flags_;
  FlagSet persistentFlags_;
  // Lazy subcommands stand here as a plain command holding their entry's facts and `make_`.
  mutable std::vector<std::unique_ptr<Command>> children_;
  std::function<std::unique_ptr<Command>()> make_;
  Command* parent_ = nullptr;
  std::string version_;
  Builtin builtin_ = Builtin::None;
  // Built in: -h/--help on every command, -v/--version on a root with a version. Their help
  // text and shorthand follow the command (see settleBuiltinFlags).
  Flag helpFlag_;
  Flag versionFlag_;
};

struct RunOptions {
  // Shown by -v/--version as "<root name> version <version>". Empty: no version flag.
  std::string version;
};

// Runs one command line (arguments without the program name) through the tree and returns
// the exit status: 0 on success, 1 on a usage error or a failed argument rule. Adds the
// built-in commands (see addBuiltins), -h/--help, and -v/--version on the root. Output goes to
// the context's streams, and handlers receive the context. A handler that fails throws; the
// exception passes through to the caller. A tree may be run more than once (the flags of the
// command run are cleared at the start of each run).
int execute(Command& root, const std::vector<std::string>& args, const RunOptions& options,
            RunContext& context);

// Adds the built-in `help [command]` (to a root with subcommands) and the hidden `man`
// command, unless present. `execute` does it; a caller that inspects the whole tree may too.
void addBuiltins(Command& root);

// Rendering, exposed for handlers and tests. Styles follow `palette`. With a
// `width`, lines wider than it are wrapped at word boundaries, continuation lines indented to
// their column.
std::string helpText(const Command& command, const term::Palette& palette, int width = 0);
// A manual page of the whole tree in roff (man macros), for `man -l`.
std::string manPage(const Command& root);

}  // namespace orvex::cli
