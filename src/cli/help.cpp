// The styled help of a command and the ERROR block of the wrapper.
#include <algorithm>
#include <cstdio>

#include <fmt/format.h>

#include "cli/command.h"
#include "cli/render.h"
#include "cli/text.h"
#include "term/style.h"
#include "term/text.h"
#include "term/width.h"
#include "term/wrap.h"

namespace orvex::cli {
namespace {

// Help columns: two spaces before a heading, four before an entry, three between columns.
constexpr int kEntryIndent = 4;
constexpr int kColumnGap = 3;

// Both cells may already carry style sequences, so widths must be measured as displayed columns,
// never with `size()`. The left cell is never wrapped; only the right one is.
struct Row {
  std::string left;  // styled
  std::string right;
};

std::string heading(const term::Palette& palette, std::string_view title) {
  return "  " + palette.title(title) + "\n";
}

// Turns flags into table rows, keeping their order. Hidden flags are dropped here, before
// `helpText` measures the rows, so a long hidden name can't widen the column.
std::vector<Row> flagRows(const term::Palette& palette, const std::vector<const Flag*>& flags) {
  std::vector<Row> rows;
  for (const Flag* f : flags) {
    if (f->hidden) continue;
    FlagDisplay display = describeFlag(*f);
    std::string usage = display.usage;
    // The four blanks stand in for "-x, ", so long names line up whether or not a flag has a
    // shorthand.
    std::string names =
        f->shorthand != 0 ? fmt::format("-{}, --{}", f->shorthand, f->name) : "    --" + f->name;
    std::string left = palette.accent(names);
    if (!display.placeholder.empty()) left += " " + palette.dim(display.placeholder);
    if (!display.defaultNote.empty()) {
      usage += (usage.empty() ? "" : " ") + palette.dim(display.defaultNote);
    }
    rows.push_back({left, usage});
  }
  return rows;
}

// A narrow terminal still gets this much room for descriptions before wrapping gives up.
constexpr int kMinimumWrapWidth = 12;

// `lines`, each wrapped to `width` columns (none when 0 or too narrow to be worth it).
std::vector<std::string> wrapped(const std::vector<std::string>& lines, int width) {
  // Zero and negative widths end here too, so callers can subtract their indentation without
  // checking first: a `width` of 0 arrives from the description as -2 and means no wrapping.
  if (width < kMinimumWrapWidth) return lines;
  std::vector<std::string> out;
  for (const std::string& line : lines) {
    for (std::string& part : term::wrapWords(line, width)) out.push_back(std::move(part));
  }
  return out;
}

// Lays out rows whose left cells fill `column` columns, a figure that already includes the gap.
// Continuation lines get blanks of the same width, so a wrapped description stays in its own
// column.
std::string renderRows(const std::vector<Row>& rows, int column, int width) {
  std::string out;
  std::string indent(static_cast<size_t>(kEntryIndent), ' ');
  // With a width of 80 and a column of 20, descriptions get 80 - 4 - 20 = 56 columns. A wide
  // column on a narrow terminal can make this small or negative, and `wrapped` then leaves the
  // text whole.
  int room = width > 0 ? width - kEntryIndent - column : 0;
  for (const Row& row : rows) {
    std::vector<std::string> right = wrapped(text::lines(row.right), room);
    std::string first = right.empty() ? "" : right[0];
    // Without a first description line the left cell is written unpadded, which avoids trailing
    // blanks.
    if (first.empty()) {
      out += indent + row.left + "\n";
    } else {
      out += indent + term::padRight(row.left, column) + first + "\n";
    }
    for (size_t i = 1; i < right.size(); ++i) {
      out += indent + std::string(static_cast<size_t>(column), ' ') + right[i] + "\n";
    }
  }
  return out;
}

// The usage line of a runnable command: its path, its arguments, and [flags].
std::string useLine(const term::Palette& palette, const Command& c) {
  // For "help [command]" this yields "[command]". If `use` has no space, `find` returns npos;
  // `min` brings that down to the size, so `substr` gives an empty view instead of throwing.
  std::string args(term::trimASCIISpace(
      std::string_view(c.use).substr(std::min(c.use.size(), c.use.find(' ')))));
  std::string line = palette.accent(c.commandPath());
  if (!args.empty()) line += " " + args;
  // A `use` that places "[flags]" itself keeps it where it is, without a second one at the end.
  if (args.find("[flags]") == std::string::npos) line += " " + palette.dim("[flags]");
  return line;
}

// Example lines without their common indentation; comment lines dimmed.
std::string renderExamples(const term::Palette& palette, const std::string& examples) {
  std::vector<std::string> lines = text::lines(examples);
  while (!lines.empty() && term::trimASCIISpace(lines.back()).empty()) lines.pop_back();
  while (!lines.empty() && term::trimASCIISpace(lines.front()).empty()) lines.erase(lines.begin());
  // Starts at the largest value so that the first non-blank line sets it. Lines indented by 2 and
  // 4 give 2, and the second keeps its 2 extra columns. A tab counts as one character.
  size_t common = std::string::npos;
  for (const std::string& line : lines) {
    if (term::trimASCIISpace(line).empty()) continue;
    common = std::min(common, line.find_first_not_of(" \t"));
  }
  std::string out;
  for (const std::string& line : lines) {
    if (term::trimASCIISpace(line).empty()) {
      out += "\n";
      continue;
    }
    std::string body = line.substr(std::min(common, line.size()));
    // The "#" is looked for after the common indentation is gone, so a comment line indented
    // deeper than the rest is not dimmed.
    out += "    " + (body.rfind('#', 0) == 0 ? palette.dim(body) : body) + "\n";
  }
  return out;
}

// The background form of the foreground code for `color` at `level`.
std::string backgroundCode(term::RGB color, term::ColorLevel level) {
  std::string code = term::foregroundCode(color, level);
  // The prefix is five characters long, so `substr(5)` keeps the colour parameters: "38;5;203"
  // becomes "48;5;203".
  if (code.rfind("\x1b[38;", 0) == 0) return "\x1b[48;" + code.substr(5);
  int n = 0;
  // Basic colour codes have their background ten higher: 31 becomes 41, and 91 becomes 101. An
  // empty code matches nothing and falls through to the empty string.
  if (std::sscanf(code.c_str(), "\x1b[%dm", &n) == 1) return fmt::format("\x1b[{}m", n + 10);
  return "";
}

}  // namespace

// Splits a flag's usage into what the table shows: "write to `file`" gives the placeholder "file"
// and the text "write to file". A lone backquote has no partner and stays in the text.
FlagDisplay describeFlag(const Flag& f) {
  FlagDisplay display{f.usage, "", ""};
  size_t open = display.usage.find('`');
  size_t close = open == std::string::npos ? open : display.usage.find('`', open + 1);
  if (close != std::string::npos) {
    display.placeholder = display.usage.substr(open + 1, close - open - 1);
    // The closing quote goes first; erasing the opening one first would shift the closing position
    // by one.
    display.usage.erase(close, 1);
    display.usage.erase(open, 1);
  }
  switch (f.kind) {
    case FlagKind::Bool:
      // A bool needs no value, so a quoted word loses its quotes in the text but is not shown as a
      // placeholder.
      display.placeholder.clear();
      if (f.defaultValue == "true") display.defaultNote = "(default true)";
      break;
    case FlagKind::Int:
      if (display.placeholder.empty()) display.placeholder = "int";
      if (!f.defaultValue.empty() && f.defaultValue != "0") {
        display.defaultNote = "(default " + f.defaultValue + ")";
      }
      break;
    case FlagKind::Text:
      if (display.placeholder.empty()) display.placeholder = "string";
      if (!f.defaultValue.empty()) {
        display.defaultNote = "(default " + text::quote(f.defaultValue) + ")";
      }
      break;
    case FlagKind::TextList:
      if (display.placeholder.empty()) display.placeholder = "strings";
      break;
  }
  return display;
}

// Builds the whole page as one string. It reads subcommands through `listedCommands`, so lazy ones
// are listed without being made. The command's built-in flags must have been settled beforehand,
// as `findCommand` and the `help` handler do.
std::string helpText(const Command& c, const term::Palette& palette, int width) {
  std::string out = "\n";

  std::string description(
      term::trimASCIISpace(c.longDescription.empty() ? c.shortDescription : c.longDescription));
  if (!description.empty()) {
    for (const std::string& line : wrapped(text::lines(description), width - 2)) {
      out += line.empty() ? "\n" : "  " + line + "\n";
    }
    out += "\n";
  }

  out += heading(palette, "Usage");
  if (c.runnable()) {
    // A long usage line continues under its arguments, two columns in.
    std::vector<std::string> use = wrapped({useLine(palette, c)}, width - kEntryIndent - 2);
    for (size_t i = 0; i < use.size(); ++i) out += (i == 0 ? "    " : "      ") + use[i] + "\n";
  }
  if (c.hasVisibleSubcommands()) {
    out += "    " + palette.accent(c.commandPath()) + " " + palette.dim("[command]") + "\n";
  }
  // Keeps the Usage section from being empty for a command with neither a handler nor a visible
  // subcommand.
  if (!c.runnable() && !c.hasVisibleSubcommands()) {
    out += "    " + palette.accent(c.commandPath()) + "\n";
  }
  out += "\n";

  if (!c.aliases.empty()) {
    out += heading(palette, "Aliases");
    std::string names = c.name();
    for (const std::string& alias : c.aliases) names += ", " + alias;
    out += "    " + palette.accent(names) + "\n\n";
  }

  std::vector<Row> commands;
  for (const auto& child : c.listedCommands()) {
    if (!child->hidden)
      commands.push_back({palette.accent(child->name()), child->shortDescription});
  }
  std::vector<Row> local = flagRows(palette, c.localFlags());
  std::vector<Row> inherited = flagRows(palette, c.inheritedFlags());

  // One description column for every section, so the help reads as a single table.
  int column = 0;
  for (const auto* rows : {&commands, &local, &inherited}) {
    for (const Row& row : *rows) column = std::max(column, term::displayWidth(row.left));
  }
  // If "-h, --help" is the widest left cell, 10 + 3 = 13, and descriptions start after 4 + 13 = 17
  // columns.
  column += kColumnGap;

  if (!commands.empty())
    out += heading(palette, "Commands") + renderRows(commands, column, width) + "\n";
  if (!local.empty()) out += heading(palette, "Flags") + renderRows(local, column, width) + "\n";
  if (!inherited.empty())
    out += heading(palette, "Global Flags") + renderRows(inherited, column, width) + "\n";

  std::string examples = renderExamples(palette, c.examples);
  if (!examples.empty()) out += heading(palette, "Examples") + examples + "\n";

  if (c.hasVisibleSubcommands()) {
    out +=
        "  " +
        palette.dim(fmt::format("Use \"{} [command] --help\" for more information about a command.",
                                c.commandPath())) +
        "\n\n";
  }
  return out;
}

// Recognises errors by their opening words, which must stay in step with the messages built in
// execute.cpp: rewording one there silently drops the `--help` hint.
bool isUsageError(const std::string& message) {
  for (std::string_view prefix :
       {"flag needs an argument:", "unknown flag:", "unknown shorthand flag:", "unknown command",
        "invalid argument"}) {
    if (message.rfind(prefix, 0) == 0) return true;
  }
  return false;
}

std::string errorBlock(const std::string& message, const term::Palette& palette) {
  const term::ColorLevel level = palette.level();
  std::string out = "\n  ";
  if (level == term::ColorLevel::None) {
    out += "ERROR";
  } else {
    out += "\x1b[1m" + term::foregroundCode(term::parseHex("#FFFFFF"), level) +
           backgroundCode(term::parseHex("#F43F5E"), level) + " ERROR \x1b[0m";
  }
  out += "\n";

  std::vector<std::string> lines = text::lines(message);
  std::string headline = lines.empty() ? "" : lines[0];
  // The empty test must come first, since `back()` on an empty string is undefined. Only the
  // headline gets a full stop: "unknown flag: --x" is shown as "unknown flag: --x."
  if (headline.empty() ||
      (headline.back() != '.' && headline.back() != '!' && headline.back() != '?')) {
    headline += ".";
  }
  out += "  " + headline + "\n";
  // Further lines (suggestions) follow the message; tab-indented ones are names to type.
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.empty()) {
      // `suggestions` writes each name behind a tab, which is replaced here by the four-column
      // indentation.
      out += "\n";
    } else if (line[0] == '\t') {
      out += "    " + palette.accent(line.substr(1)) + "\n";
    } else {
      out += "  " + palette.dim(line) + "\n";
    }
  }
  out += "\n";
  if (isUsageError(message)) {
    out += "  Try " + palette(term::accentStyle.bold(), "--help") + " for usage.\n\n";
  }
  return out;
}

}  // namespace orvex::cli
