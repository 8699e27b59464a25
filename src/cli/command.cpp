#include "cli/command.h"

#include <algorithm>
#include <charconv>

#include <fmt/format.h>

#include "cli/text.h"

namespace orvex::cli {

// Each flag has its own allocation, so the returned reference stays valid while flags_ grows.
// Names are not checked for duplicates; lookup() finds the one added first.
Flag& FlagSet::add(std::string name, char shorthand, FlagKind kind, std::string defaultValue,
                   std::string usage) {
  auto flag = std::make_unique<Flag>();
  flag->name = std::move(name);
  flag->shorthand = shorthand;
  flag->kind = kind;
  flag->defaultValue = std::move(defaultValue);
  flag->usage = std::move(usage);
  flags_.push_back(std::move(flag));
  return *flags_.back();
}

// The default is stored in the text form that getBool() compares with, where "true" is the one
// spelling that counts as true.
Flag& FlagSet::addBool(std::string name, char shorthand, bool defaultValue, std::string usage) {
  return add(std::move(name), shorthand, FlagKind::Bool, defaultValue ? "true" : "false",
             std::move(usage));
}

Flag& FlagSet::addInt(std::string name, char shorthand, std::int64_t defaultValue,
                      std::string usage) {
  return add(std::move(name), shorthand, FlagKind::Int, std::to_string(defaultValue),
             std::move(usage));
}

Flag& FlagSet::addText(std::string name, char shorthand, std::string defaultValue,
                       std::string usage) {
  return add(std::move(name), shorthand, FlagKind::Text, std::move(defaultValue), std::move(usage));
}

Flag& FlagSet::addTextList(std::string name, char shorthand, std::string usage) {
  return add(std::move(name), shorthand, FlagKind::TextList, "", std::move(usage));
}

Flag* FlagSet::lookup(std::string_view name) {
  for (auto& flag : flags_) {
    if (flag->name == name) return flag.get();
  }
  return nullptr;
}

const Flag* FlagSet::lookup(std::string_view name) const {
  return const_cast<FlagSet*>(this)->lookup(name);
}

Flag* FlagSet::lookupShorthand(char shorthand) {
  // Zero marks a flag without a shorthand, so a search for it would wrongly match the first such
  // flag.
  if (shorthand == 0) return nullptr;
  for (auto& flag : flags_) {
    if (flag->shorthand == shorthand) return flag.get();
  }
  return nullptr;
}

ArgsRule noArgs() {
  return [](const Command& command, const std::vector<std::string>& args) {
    if (args.empty()) return ArgsVerdict::ok();
    return ArgsVerdict::usageError(fmt::format("unknown command {} for {}", text::quote(args[0]),
                                               text::quote(command.commandPath())));
  };
}

// With a count of 2 and one argument the message reads "requires at least 2 arg(s), only received
// 1". The count is captured by value because the rule outlives this call.
ArgsRule minimumNArgs(int count) {
  return [count](const Command&, const std::vector<std::string>& args) {
    auto received = static_cast<int>(args.size());
    if (received >= count) return ArgsVerdict::ok();
    return ArgsVerdict::usageError(
        fmt::format("requires at least {} arg(s), only received {}", count, received));
  };
}

// The built-in flags are members and stay out of flags_, so a command can declare its own --help
// or --version. Their usage and shorthand wait for settleBuiltinFlags(), since the name and the
// other flags are not known yet.
Command::Command() {
  helpFlag_.name = "help";
  helpFlag_.kind = FlagKind::Bool;
  helpFlag_.defaultValue = "false";
  versionFlag_.name = "version";
  versionFlag_.kind = FlagKind::Bool;
  versionFlag_.defaultValue = "false";
}

// The child keeps a plain pointer to this command, which must therefore stay at its address while
// the child lives.
Command& Command::addCommand(std::unique_ptr<Command> child) {
  child->parent_ = this;
  children_.push_back(std::move(child));
  return *children_.back();
}

void Command::addLazyCommand(LazyCommand entry) {
  auto standIn = std::make_unique<Command>();
  standIn->use = std::move(entry.name);
  standIn->aliases = std::move(entry.aliases);
  standIn->shortDescription = std::move(entry.shortDescription);
  standIn->hidden = entry.hidden;
  standIn->make_ = std::move(entry.make);
  addCommand(std::move(standIn));
}

Command& Command::make(size_t index) const {
  std::unique_ptr<Command>& slot = children_[index];
  if (!slot->make_) return *slot;
  std::unique_ptr<Command> made = slot->make_();
  if (made->name() != slot->use || made->aliases != slot->aliases ||
      made->shortDescription != slot->shortDescription || made->hidden != slot->hidden) {
    throw std::logic_error(
        fmt::format("the entry of {} does not match the command it makes", slot->commandPath()));
  }
  made->parent_ = slot->parent_;
  slot = std::move(made);
  return *slot;
}

const std::vector<std::unique_ptr<Command>>& Command::commands() const {
  for (size_t i = 0; i < children_.size(); ++i) make(i);
  return children_;
}

Command& Command::root() {
  Command* c = this;
  while (c->parent_ != nullptr) c = c->parent_;
  return *c;
}

const Command& Command::root() const {
  return const_cast<Command*>(this)->root();
}

// The first word of `use`: "login [flags]" gives "login", and a text that is empty or all spaces
// gives "".
std::string Command::name() const {
  size_t start = use.find_first_not_of(' ');
  if (start == std::string::npos) return "";
  size_t end = use.find(' ', start);
  return use.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::string Command::commandPath() const {
  if (parent_ == nullptr) return name();
  return parent_->commandPath() + " " + name();
}

bool Command::hasSubcommands() const {
  return !children_.empty();
}

bool Command::hasVisibleSubcommands() const {
  return std::any_of(children_.begin(), children_.end(),
                     [](const auto& child) { return !child->hidden; });
}

// Names are tried on all children before any alias, so a child named "ls" wins over an earlier
// sibling that has "ls" as an alias.
Command* Command::findCommand(std::string_view nameOrAlias) const {
  for (size_t i = 0; i < children_.size(); ++i) {
    if (children_[i]->name() == nameOrAlias) return &make(i);
  }
  for (size_t i = 0; i < children_.size(); ++i) {
    const auto& aliases = children_[i]->aliases;
    if (std::find(aliases.begin(), aliases.end(), nameOrAlias) != aliases.end()) {
      return &make(i);
    }
  }
  return nullptr;
}

// The order is own flags, persistent flags not hidden by an own flag of the same name, then the
// built-ins unless a declared flag has their name. The version flag exists just on a root with a
// version set.
std::vector<Flag*> Command::localFlags() {
  std::vector<Flag*> out;
  for (const auto& flag : flags_.all()) out.push_back(flag.get());
  for (const auto& flag : persistentFlags_.all()) {
    if (flags_.lookup(flag->name) == nullptr) out.push_back(flag.get());
  }
  auto named = [&](std::string_view name) {
    return std::any_of(out.begin(), out.end(), [&](const Flag* f) { return f->name == name; });
  };
  if (!named("help")) out.push_back(&helpFlag_);
  if (parent_ == nullptr && !version_.empty() && !named("version")) out.push_back(&versionFlag_);
  return out;
}

// Has to run after the flags are declared and the command is attached to its parent, since both
// decide which shorthands are free. A persistent -v on the root, for example, leaves --version
// without a shorthand.
void Command::settleBuiltinFlags() {
  // A built-in shorthand steps aside when any flag this command sees already uses it.
  std::vector<Flag*> own = localFlags();
  std::vector<Flag*> inherited = inheritedFlags();
  auto shorthandTaken = [&](char c) {
    auto uses = [&](const Flag* f) {
      // The built-ins are left out because they may hold 'h' and 'v' from an earlier call, and
      // would otherwise count as taken by themselves.
      return f != &helpFlag_ && f != &versionFlag_ && f->shorthand == c;
    };
    return std::any_of(own.begin(), own.end(), uses) ||
           std::any_of(inherited.begin(), inherited.end(), uses);
  };
  helpFlag_.usage = "help for " + name();
  helpFlag_.shorthand = shorthandTaken('h') ? 0 : 'h';
  versionFlag_.usage = "version for " + name();
  versionFlag_.shorthand = shorthandTaken('v') ? 0 : 'v';
}

std::vector<const Flag*> Command::localFlags() const {
  std::vector<Flag*> flags = const_cast<Command*>(this)->localFlags();
  return {flags.begin(), flags.end()};
}

// Walks from the nearest parent to the root and keeps the first flag of each name, so a parent's
// --output hides the root's. The names of this command's own flags are put in `seen` first, which
// hides inherited flags they redefine. Built-in flags of parents are not inherited.
std::vector<Flag*> Command::inheritedFlags() {
  std::vector<Flag*> out;
  std::vector<std::string_view> seen;
  for (const auto& flag : flags_.all()) seen.push_back(flag->name);
  for (const auto& flag : persistentFlags_.all()) seen.push_back(flag->name);
  for (Command* c = parent_; c != nullptr; c = c->parent_) {
    for (const auto& flag : c->persistentFlags_.all()) {
      if (std::find(seen.begin(), seen.end(), flag->name) != seen.end()) continue;
      seen.push_back(flag->name);
      out.push_back(flag.get());
    }
  }
  return out;
}

std::vector<const Flag*> Command::inheritedFlags() const {
  std::vector<Flag*> flags = const_cast<Command*>(this)->inheritedFlags();
  return {flags.begin(), flags.end()};
}

// The first flag of that name in the order of localFlags() then inheritedFlags(), found
// without building either list: a run looks flags up by name a dozen times.
Flag* Command::flag(std::string_view name) {
  if (Flag* f = flags_.lookup(name)) return f;
  if (Flag* f = persistentFlags_.lookup(name)) return f;
  // The built-ins come after the declared flags of this command and before those of its parents.
  // Keep this in step with localFlags(), or a name would find another flag than the one listed.
  if (name == helpFlag_.name) return &helpFlag_;
  if (name == versionFlag_.name && parent_ == nullptr && !version_.empty()) return &versionFlag_;
  for (Command* c = parent_; c != nullptr; c = c->parent_) {
    if (Flag* f = c->persistentFlags_.lookup(name)) return f;
  }
  return nullptr;
}

const Flag* Command::flag(std::string_view name) const {
  return const_cast<Command*>(this)->flag(name);
}

// Searches the visible flags, own before inherited. If this command declares --output without a
// shorthand, a parent's --output with -o is hidden, and 'o' does not find it.
Flag* Command::flagByShorthand(char shorthand) {
  if (shorthand == 0) return nullptr;
  for (Flag* f : localFlags()) {
    if (f->shorthand == shorthand) return f;
  }
  for (Flag* f : inheritedFlags()) {
    if (f->shorthand == shorthand) return f;
  }
  return nullptr;
}

namespace {

// The flag `name` as `command` sees it, of the kind asked for.
const Flag& declared(const Command& command, std::string_view name,
                     std::initializer_list<FlagKind> kinds) {
  const Flag* f = command.flag(name);
  if (f == nullptr) {
    throw FlagError(fmt::format("{}: no flag --{} is declared", command.commandPath(), name));
  }
  // An empty list accepts every kind, which is how changed() asks. The typed getters name one
  // kind, so getInt() on a text flag throws instead of converting.
  if (kinds.size() > 0 && std::find(kinds.begin(), kinds.end(), f->kind) == kinds.end()) {
    throw FlagError(fmt::format("{}: flag --{} is read as another kind than declared",
                                command.commandPath(), name));
  }
  return *f;
}

// The value in force: the last one given, else the default.
const std::string& currentValue(const Flag& f) {
  return f.values.empty() ? f.defaultValue : f.values.back();
}

}  // namespace

bool Command::changed(std::string_view name) const {
  return declared(*this, name, {}).changed;
}

bool Command::getBool(std::string_view name) const {
  return currentValue(declared(*this, name, {FlagKind::Bool})) == "true";
}

std::int64_t Command::getInt(std::string_view name) const {
  const std::string& value = currentValue(declared(*this, name, {FlagKind::Int}));
  std::int64_t n = 0;
  // Text that does not start with a number, or a number out of range, leaves n at 0.
  std::from_chars(value.data(), value.data() + value.size(), n);
  return n;
}

std::string Command::getText(std::string_view name) const {
  return currentValue(declared(*this, name, {FlagKind::Text}));
}

std::vector<std::string> Command::getTextList(std::string_view name) const {
  // Returns every value given, in a copy, and does not consult the default: a flag that was not
  // given yields an empty list.
  return declared(*this, name, {FlagKind::TextList}).values;
}

}  // namespace orvex::cli
