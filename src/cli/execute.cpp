// Dispatch of one command line: find the command, parse its flags, answer --help and
// --version, show the help of groups, apply the argument rule, then run the pre-run hook and
// the handler.
#include <algorithm>
#include <charconv>
#include <optional>
#include <ostream>
#include <variant>

#include <fmt/format.h>

#include "cli/command.h"
#include "cli/render.h"
#include "cli/text.h"
#include "term/style.h"
#include "term/text.h"

namespace orvex::cli {
namespace {

using Args = std::vector<std::string>;

// A failure of the command line, printed in the error block.
struct UsageError {
  std::string message;
};

bool isFlag(const std::string& arg) {
  return arg.size() > 1 && arg[0] == '-';
}

std::string flagLabel(const Flag& f) {
  if (f.shorthand != 0) return fmt::format("-{}, --{}", f.shorthand, f.name);
  return "--" + f.name;
}

bool parseBool(std::string_view value, bool& out) {
  for (std::string_view yes : {"1", "t", "T", "true", "TRUE", "True"}) {
    if (value == yes) return out = true, true;
  }
  for (std::string_view no : {"0", "f", "F", "false", "FALSE", "False"}) {
    if (value == no) return out = false, true;
  }
  return false;
}

// Records one value given for `f`, checked and normalised for its kind.
std::optional<UsageError> setValue(Flag& f, const std::string& value) {
  auto invalid = [&](std::string_view why) {
    return UsageError{fmt::format("invalid argument {} for {} flag: {}", text::quote(value),
                                  text::quote(flagLabel(f)), why)};
  };
  std::string stored = value;
  if (f.kind == FlagKind::Bool) {
    bool b = false;
    if (!parseBool(value, b)) return invalid("expected true or false");
    stored = b ? "true" : "false";
  } else if (f.kind == FlagKind::Int) {
    std::string_view digits = value;
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    std::int64_t n = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (ec == std::errc::result_out_of_range) return invalid("value out of range");
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) {
      return invalid("expected a whole number");
    }
    stored = std::to_string(n);
  }
  f.changed = true;
  if (f.kind == FlagKind::TextList) {
    f.values.push_back(std::move(stored));
  } else {
    f.values.assign(1, std::move(stored));
  }
  return std::nullopt;
}

// Parses the flags among `args` for `command`; what is left are its positional arguments.
// Flags may stand anywhere; "--" ends flag parsing.
std::optional<UsageError> parseFlags(Command& command, const Args& args, Args& positional) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--") {
      positional.insert(positional.end(), args.begin() + static_cast<long>(i) + 1, args.end());
      return std::nullopt;
    }
    if (!isFlag(arg)) {
      positional.push_back(arg);
      continue;
    }
    if (arg[1] == '-') {
      std::string body = arg.substr(2);
      if (body.empty() || body[0] == '-' || body[0] == '=') {
        return UsageError{"bad flag syntax: " + arg};
      }
      size_t eq = body.find('=');
      std::string name = body.substr(0, eq);
      Flag* f = command.flag(name);
      if (f == nullptr) return UsageError{"unknown flag: --" + name};
      if (eq != std::string::npos) {
        if (auto e = setValue(*f, body.substr(eq + 1))) return e;
      } else if (f->kind == FlagKind::Bool) {
        if (auto e = setValue(*f, "true")) return e;
      } else if (i + 1 < args.size()) {
        if (auto e = setValue(*f, args[++i])) return e;
      } else {
        return UsageError{"flag needs an argument: " + arg};
      }
      continue;
    }
    // One or more shorthands: bools may be combined ("-abc"); a value may follow the letter
    // directly ("-n5", "-n=5") or as the next argument ("-n 5").
    std::string_view shorthands = std::string_view(arg).substr(1);
    while (!shorthands.empty()) {
      char c = shorthands[0];
      Flag* f = command.flagByShorthand(c);
      if (f == nullptr) {
        return UsageError{fmt::format("unknown shorthand flag: '{}' in -{}", c, shorthands)};
      }
      std::string value;
      if (shorthands.size() > 2 && shorthands[1] == '=') {
        value = shorthands.substr(2);
        shorthands = {};
      } else if (f->kind == FlagKind::Bool) {
        value = "true";
        shorthands.remove_prefix(1);
      } else if (shorthands.size() > 1) {
        value = shorthands.substr(1);
        shorthands = {};
      } else if (i + 1 < args.size()) {
        value = args[++i];
        shorthands = {};
      } else {
        return UsageError{fmt::format("flag needs an argument: '{}' in -{}", c, shorthands)};
      }
      if (auto e = setValue(*f, value)) return e;
    }
  }
  return std::nullopt;
}

// Whether the flag argument `arg` takes the next argument as its value, as `command` sees
// it. Unknown flags take nothing; the parser reports them later.
bool takesNextArgument(Command& command, const std::string& arg) {
  if (arg[1] == '-') {
    if (arg.find('=') != std::string::npos) return false;
    const Flag* f = command.flag(std::string_view(arg).substr(2));
    return f != nullptr && f->kind != FlagKind::Bool;
  }
  for (size_t j = 1; j < arg.size(); ++j) {
    const Flag* f = command.flagByShorthand(arg[j]);
    if (f == nullptr) return false;
    if (f->kind != FlagKind::Bool) return j + 1 == arg.size();
  }
  return false;
}

// Close command names for a mistyped word: within two edits of a name or alias, or a prefix
// of one.
std::string suggestions(const Command& group, const std::string& typed) {
  std::string lowerTyped = term::lowerASCII(typed);
  std::string out;
  for (const auto& child : group.listedCommands()) {
    if (child->hidden) continue;
    std::vector<std::string> candidates = child->aliases;
    candidates.insert(candidates.begin(), child->name());
    bool close = std::any_of(candidates.begin(), candidates.end(), [&](const std::string& c) {
      return text::levenshtein(typed, c) <= 2 ||
             (!typed.empty() && term::lowerASCII(c).rfind(lowerTyped, 0) == 0);
    });
    if (close) out += "\t" + child->name() + "\n";
  }
  return out.empty() ? "" : "\n\nDid you mean this?\n" + out;
}

UsageError unknownCommand(const Command& group, const std::string& word) {
  return UsageError{fmt::format("unknown command {} for {}", text::quote(word),
                                text::quote(group.commandPath())) +
                    suggestions(group, word)};
}

struct Found {
  Command* command = nullptr;
  Args args;  // the command line without the words that named the command
};

// Step 1: the command named by the leading words (flags and their values may come between
// them). A word that names no command is an error under the root and under the groups that
// run nothing themselves; under commands that run, such words stay as positional arguments.
std::variant<Found, UsageError> findCommand(Command& root, const Args& args) {
  Command* current = &root;
  current->settleBuiltinFlags();
  std::vector<bool> used(args.size(), false);
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--") break;
    if (isFlag(arg)) {
      if (takesNextArgument(*current, arg)) ++i;
      continue;
    }
    if (Command* child = current->findCommand(arg)) {
      used[i] = true;
      current = child;
      current->settleBuiltinFlags();
      continue;
    }
    // A group that runs nothing itself takes no words but its subcommands' names.
    bool group = current == &root ? !root.args : !current->runnable();
    if (group && current->hasSubcommands()) return unknownCommand(*current, arg);
    break;
  }
  Found found{current, {}};
  for (size_t i = 0; i < args.size(); ++i) {
    if (!used[i]) found.args.push_back(args[i]);
  }
  return found;
}

int fail(RunContext& context, const UsageError& error) {
  context.err << errorBlock(error.message, context.errPalette());
  return 1;
}

// Only the flags of the command that runs and of its ancestors are read during a run, so
// only those need clearing from an earlier run.
void resetFlags(Command& command) {
  auto clear = [](Flag* f) { f->changed = false, f->values.clear(); };
  for (Flag* f : command.localFlags()) clear(f);
  for (Command* c = &command; c != nullptr; c = c->parent()) {
    for (const auto& f : c->persistentFlags().all()) clear(f.get());
  }
}

// The built-in `help [command]`: the help of the command named by the words.
std::unique_ptr<Command> newHelpCommand() {
  auto help = std::make_unique<Command>();
  help->use = "help [command]";
  help->shortDescription = "Help about any command";
  help->longDescription =
      "Help provides help for any command in the application.\n"
      "Type the command's path after help for its full details.";
  help->args = [](const Command& command, const Args& args) {
    const Command& root = command.root();
    if (!args.empty() && root.findCommand(args[0]) == nullptr) {
      return ArgsVerdict::usageError(unknownCommand(root, args[0]).message);
    }
    return ArgsVerdict::ok();
  };
  help->run = [](RunContext& context, Command& command, const Args& args) {
    Command* target = &command.root();
    for (const std::string& word : args) {
      Command* child = target->findCommand(word);
      if (child == nullptr) break;
      target = child;
    }
    target->settleBuiltinFlags();
    context.out << helpText(*target, context.palette(), context.width);
  };
  return help;
}

void settleTree(Command& command) {
  command.settleBuiltinFlags();
  for (const auto& child : command.commands()) settleTree(*child);
}

std::unique_ptr<Command> newManCommand() {
  auto man = std::make_unique<Command>();
  man->use = "man";
  man->shortDescription = "Generates manpages";
  man->hidden = true;
  man->args = noArgs();
  man->run = [](RunContext& context, Command& command, const Args&) {
    settleTree(command.root());
    context.out << manPage(command.root());
  };
  return man;
}

const Handler* nearestPreRun(const Command& command) {
  for (const Command* c = &command; c != nullptr; c = c->parent()) {
    if (c->persistentPreRun) return &c->persistentPreRun;
  }
  return nullptr;
}

}  // namespace

void addBuiltins(Command& root) {
  if (root.hasSubcommands() && root.findCommand("help") == nullptr) {
    root.addCommand(newHelpCommand()).builtin_ = Command::Builtin::Help;
  }
  if (root.findCommand("man") == nullptr) {
    root.addCommand(newManCommand()).builtin_ = Command::Builtin::Man;
  }
}

int execute(Command& root, const std::vector<std::string>& args, const RunOptions& options,
            RunContext& context) {
  root.version_ = options.version;
  addBuiltins(root);

  auto found = findCommand(root, args);
  if (auto* error = std::get_if<UsageError>(&found)) return fail(context, *error);
  Command& command = *std::get<Found>(found).command;
  resetFlags(command);

  Args positional;
  if (auto error = parseFlags(command, std::get<Found>(found).args, positional)) {
    return fail(context, *error);
  }

  if (command.flag("help") == &command.helpFlag_ && command.getBool("help")) {
    context.out << helpText(command, context.palette(), context.width);
    return 0;
  }
  if (&command == &root && root.flag("version") == &root.versionFlag_ && root.getBool("version")) {
    context.out << fmt::format("{} version {}\n", root.name(), root.version_);
    return 0;
  }
  if (!command.runnable()) {
    context.out << helpText(command, context.palette(), context.width);
    return 0;
  }

  if (command.args) {
    ArgsVerdict verdict = command.args(command, positional);
    if (verdict.kind == ArgsVerdict::Kind::HelpAndFail) {
      context.out << helpText(command, context.palette(), context.width) << '\n';
      context.out.flush();
      context.err << verdict.message << '\n';
      return 1;
    }
    if (verdict.kind == ArgsVerdict::Kind::UsageError) {
      return fail(context, UsageError{verdict.message});
    }
  }

  if (const Handler* preRun = nearestPreRun(command)) (*preRun)(context, command, positional);
  command.run(context, command, positional);
  return 0;
}

}  // namespace orvex::cli
