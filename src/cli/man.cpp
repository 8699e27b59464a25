// The manual page of a whole command tree, in roff with the man macros.
#include <algorithm>
#include <cctype>
#include <utility>

#include <fmt/format.h>

#include "cli/command.h"
#include "cli/render.h"
#include "cli/text.h"
#include "term/text.h"

namespace orvex::cli {
namespace {

// One line of running text made safe for roff: backslashes escaped, hyphens kept as minus
// signs (so options can be copied), and a leading control character neutralised.
std::string escapeLine(std::string_view line) {
  std::string out;
  for (char c : line) {
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";
    } else {
      out += c;
    }
  }
  // The test runs on the escaped text, where a leading backslash or hyphen already starts with a
  // backslash, so only a dot or an apostrophe can still begin a request. The zero-width \& moves
  // it off the first column: ".nh" becomes "\&.nh" and prints as typed.
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
  return out;
}

// Running text: paragraphs separated by empty lines become .PP paragraphs.
std::string escapeText(std::string_view text) {
  std::string out;
  // Remembers a gap until more text arrives, so a run of empty lines gives one .PP: "a\n\n\nb"
  // becomes "a", ".PP", "b". As the whole text is trimmed first, no .PP can open or close the
  // result, and blank text gives an empty string.
  bool pendingBreak = false;
  for (const std::string& line : text::lines(term::trimASCIISpace(text))) {
    std::string_view trimmed = term::trimASCIISpace(line);
    if (trimmed.empty()) {
      pendingBreak = true;
      continue;
    }
    if (pendingBreak) out += ".PP\n";
    pendingBreak = false;
    out += escapeLine(trimmed) + "\n";
  }
  return out;
}

// An argument of a macro line, in double quotes.
std::string macroArgument(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    // A bare quote would end the argument early.
    if (c == '"') {
      out += "\\(dq";
    } else if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string upper(std::string s) {
  // The cast to unsigned char matters: std::toupper is undefined for negative values other than
  // EOF, which a plain char can hold for non-ASCII bytes.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The full path stands in for the first word of `use`, and only what follows the first space is
// kept. With the path "orvex chat send", the use "send <message>" gives "orvex chat send <message>
// [flags]".
std::string usageLine(const Command& c) {
  std::string line = c.commandPath();
  size_t space = c.use.find(' ');
  if (space != std::string::npos)
    line += " " + std::string(term::trimASCIISpace(std::string_view(c.use).substr(space)));
  if (c.hasVisibleSubcommands() && !c.runnable()) line += " [command]";
  // A `use` that already spells out [flags] doesn't get it twice.
  if (line.find("[flags]") == std::string::npos) line += " [flags]";
  return line;
}

std::string flagEntries(const std::vector<const Flag*>& flags) {
  std::string out;
  for (const Flag* f : flags) {
    if (f->hidden) continue;
    FlagDisplay display = describeFlag(*f);
    out += ".TP\n";
    // A shorthand of 0 means the flag has only its long form.
    if (f->shorthand != 0)
      out += fmt::format("\\fB\\-{}\\fR, ", escapeLine(std::string(1, f->shorthand)));
    out += "\\fB\\-\\-" + escapeLine(f->name) + "\\fR";
    if (!display.placeholder.empty()) out += " \\fI" + escapeLine(display.placeholder) + "\\fR";
    out += "\n";
    std::string body = escapeText(display.usage);
    if (!display.defaultNote.empty()) body += escapeLine(display.defaultNote) + "\n";
    // .TP takes the next line as its tag and what follows as the indented body. A flag with
    // neither help text nor default note gets an invisible \& as its body.
    out += body.empty() ? "\\&\n" : body;
  }
  return out;
}

// The reference of one command and, in tree order, of its descendants.
void describeCommands(const Command& c, std::string& out) {
  for (const auto& child : c.commands()) {
    // Skipping here also skips the recursion below, so a hidden command takes its whole subtree
    // out of the page.
    if (child->hidden) continue;
    out += ".SS " + macroArgument(child->commandPath()) + "\n";
    out += "\\fB" + escapeLine(usageLine(*child)) + "\\fR\n";
    if (!child->aliases.empty()) {
      std::string aliases;
      for (const std::string& alias : child->aliases)
        aliases += (aliases.empty() ? "" : ", ") + alias;
      // Without .br, roff would fill the aliases onto the end of the usage line.
      out += ".br\nAliases: " + escapeLine(aliases) + "\n";
    }
    std::string description =
        child->longDescription.empty() ? child->shortDescription : child->longDescription;
    if (!term::trimASCIISpace(description).empty()) out += ".PP\n" + escapeText(description);
    // --help is listed once, under the root's options.
    std::vector<const Flag*> flags;
    // The constness of `c` doesn't reach through the child pointer, so as_const is what makes this
    // a call on a const command.
    for (const Flag* f : std::as_const(*child).localFlags()) {
      if (f->name != "help") flags.push_back(f);
    }
    // flagEntries drops hidden flags, so testing for a visible one avoids an "Options:" heading
    // with nothing under it.
    if (std::any_of(flags.begin(), flags.end(), [](const Flag* f) { return !f->hidden; })) {
      out += ".PP\nOptions:\n.RS\n" + flagEntries(flags) + ".RE\n";
    }
    describeCommands(*child, out);
  }
}

void collectExamples(const Command& c, std::string& out) {
  std::vector<std::string> lines = text::lines(c.examples);
  while (!lines.empty() && term::trimASCIISpace(lines.back()).empty()) lines.pop_back();
  // Children are filtered before the recursion, so the hidden test matters only for the command
  // first passed in; its visible children are still visited. Between .nf and .fi roff keeps the
  // line breaks as given, inner blank lines included.
  if (!c.hidden && !lines.empty()) {
    out += ".PP\n\\fB" + escapeLine(c.commandPath()) + "\\fR\n.PP\n.RS\n.nf\n";
    for (const std::string& line : lines) out += escapeLine(line) + "\n";
    out += ".fi\n.RE\n";
  }
  for (const auto& child : c.commands()) {
    if (!child->hidden) collectExamples(*child, out);
  }
}

}  // namespace

std::string manPage(const Command& root) {
  std::string name = root.name();
  std::string source = root.version().empty() ? name : name + " " + root.version();
  std::string out;
  // Turns off hyphenation and justification, so that roff neither splits long command names nor
  // stretches the spaces in usage lines.
  out += ".nh\n.ad l\n";
  // The empty third argument is the date; it has to stay so that the source remains in fourth
  // place.
  out += ".TH " + macroArgument(upper(name)) + " \"1\" \"\" " + macroArgument(source) + " " +
         macroArgument("User Commands") + "\n";

  out += ".SH NAME\n" + escapeLine(name) + " \\- " +
         escapeLine(term::trimASCIISpace(root.shortDescription)) + "\n";

  out += ".SH SYNOPSIS\n\\fB" + escapeLine(name) + "\\fR";
  if (root.hasVisibleSubcommands()) out += " [\\fIcommand\\fR]";
  out += " [\\fIflags\\fR]\n";

  std::string description =
      root.longDescription.empty() ? root.shortDescription : root.longDescription;
  out += ".SH DESCRIPTION\n" + escapeText(description);
  if (root.hasVisibleSubcommands()) {
    out += ".PP\n" +
           escapeLine("Run \"" + name + " help <command>\" or \"" + name +
                      " <command> --help\" for the help of a command.") +
           "\n";
  }

  out += ".SH OPTIONS\n" + flagEntries(root.localFlags());

  // Built in a separate buffer, as the examples are below, so that the section heading appears
  // only when there is something to put under it.
  std::string commands;
  describeCommands(root, commands);
  if (!commands.empty()) out += ".SH COMMANDS\n" + commands;

  std::string examples;
  collectExamples(root, examples);
  if (!examples.empty()) out += ".SH EXAMPLES\n" + examples;

  std::vector<ManSection> sections;
  // The callback is optional; when unset, the page ends after the built-in sections.
  if (root.manSections) sections = root.manSections();
  for (const ManSection& section : sections) {
    out += ".SH " + macroArgument(section.title) + "\n" + escapeText(section.text);
    for (const auto& [term, description] : section.entries) {
      out += ".TP\n\\fB" + escapeLine(term) + "\\fR\n" + escapeText(description);
    }
  }
  return out;
}

}  // namespace orvex::cli
