// The styled help, the ERROR block and the manual page.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "cli/render.h"
#include "cli_fixture.h"
#include "term/width.h"

namespace orvex::cli {
namespace {

using testing::CliTree;

// Gives the first match. A miss is recorded with EXPECT, since ASSERT cannot be used in a function
// that returns a value; the test then goes on with npos, the largest size_t.
size_t position(const std::string& haystack, const std::string& needle) {
  size_t at = haystack.find(needle);
  EXPECT_NE(at, std::string::npos) << "missing: " << needle << "\nin:\n" << haystack;
  return at;
}

// The column at which `needle` starts on its line.
size_t column(const std::string& text, const std::string& needle) {
  // Counts bytes, not screen columns, so it suits ASCII text. In "  Usage\n    app" the needle
  // "app" is at 12 and the newline at 7, which gives 12 - 8 = 4. On the first line there is no
  // newline and the offset itself is the column.
  size_t at = position(text, needle);
  size_t lineStart = text.rfind('\n', at);
  return at - (lineStart == std::string::npos ? 0 : lineStart + 1);
}

TEST(CliHelp, RootListsCommandsInAttachmentOrderWithoutHiddenOnes) {
  CliTree tree;
  tree.run({});  // adds the built-in commands
  std::string help = helpText(tree.root(), {});

  // The indent and the trailing space tie each needle to its row in the command list; a bare "run"
  // could match inside other text.
  size_t run = position(help, "    run ");
  size_t group = position(help, "    group ");
  size_t set = position(help, "    set ");
  size_t list = position(help, "    list ");
  size_t builtin = position(help, "    help ");
  EXPECT_LT(run, group);
  EXPECT_LT(group, set);
  EXPECT_LT(set, list);
  EXPECT_LT(list, builtin);
  EXPECT_EQ(help.find("secret-tool"), std::string::npos);
  EXPECT_EQ(help.find("Generates manpages"), std::string::npos);

  // Sections in order, root flags under Flags, the pointer to subcommand help last.
  size_t usage = position(help, "  Usage\n    app [command]\n");
  size_t commands = position(help, "  Commands\n");
  size_t flags = position(help, "  Flags\n");
  EXPECT_LT(position(help, "  A test application\n"), usage);
  EXPECT_LT(usage, commands);
  EXPECT_LT(commands, flags);
  EXPECT_NE(help.find("-w, --workspace slug"), std::string::npos);
  EXPECT_NE(help.find("-v, --version"), std::string::npos);
  EXPECT_EQ(help.find("Global Flags"), std::string::npos);
  EXPECT_TRUE(
      help.ends_with("\n  Use \"app [command] --help\" for more information about a command.\n\n"));
}

TEST(CliHelp, LeafShowsUsageAliasesFlagsGlobalFlagsAndExamplesAligned) {
  CliTree tree;
  // No run is needed here: find() settles the built-in flags, which is what puts -h, --help on the
  // page.
  std::string help = helpText(tree.find({"run"}), {});
  EXPECT_NE(help.find("  Usage\n    app run [args...] [flags]\n"), std::string::npos) << help;
  EXPECT_NE(help.find("  Aliases\n    run, r\n"), std::string::npos) << help;
  EXPECT_NE(help.find("  Examples\n    # Run it\n    app run -n 5\n"), std::string::npos) << help;
  EXPECT_LT(position(help, "  Flags\n"), position(help, "  Global Flags\n"));
  EXPECT_LT(position(help, "  Global Flags\n"), position(help, "  Examples\n"));

  // Placeholders by kind, defaults worth showing, hidden flags left out.
  EXPECT_NE(help.find("-n, --lines int "), std::string::npos);
  EXPECT_NE(help.find("-t, --tag strings "), std::string::npos);
  EXPECT_NE(help.find("    --name string "), std::string::npos);
  EXPECT_NE(help.find("Number of lines (default 10)"), std::string::npos);
  EXPECT_NE(help.find("Save globally (default true)"), std::string::npos);
  // An empty text default is not worth showing, so --name gets no "(default" note, while 10 and
  // true above do.
  EXPECT_EQ(help.find("A name (default"), std::string::npos);
  EXPECT_EQ(help.find("secret"), std::string::npos);
  EXPECT_NE(help.find("-h, --help"), std::string::npos);
  EXPECT_NE(help.find("help for run"), std::string::npos);

  // One description column across local and inherited flags.
  size_t at = column(help, "Number of lines");
  EXPECT_EQ(column(help, "All\n"), at);
  // --json is inherited from the root and stands under Global Flags, so this ties the two sections
  // to one column.
  EXPECT_EQ(column(help, "Output as JSON"), at);
  EXPECT_EQ(column(help, "help for run"), at);
  EXPECT_EQ(help.find("Use \""), std::string::npos);  // not a group
}

TEST(CliHelp, ShadowedInheritedFlagIsNotListed) {
  CliTree tree;
  // `set` declares its own --workspace with the same -w as the root. The nearer flag wins and the
  // root's must vanish from the global section. Its description is looked for without the
  // backticks that mark the placeholder.
  std::string help = helpText(tree.find({"set"}), {});
  EXPECT_NE(help.find("Default workspace"), std::string::npos);
  EXPECT_EQ(help.find("Workspace slug"), std::string::npos);
}

TEST(CliHelp, ColourOnlyAddsEscapeCodes) {
  CliTree tree;
  tree.run({});
  for (const Command* c : {&tree.root(), &tree.find({"run"})}) {
    std::string plain = helpText(*c, {});
    EXPECT_EQ(plain.find('\x1b'), std::string::npos);
    for (term::ColorLevel level : {term::ColorLevel::Basic16, term::ColorLevel::TrueColor}) {
      std::string styled = helpText(*c, term::Palette(level));
      // Without this check the next one would also pass if styling did nothing.
      EXPECT_NE(styled.find('\x1b'), std::string::npos);
      // Stripping must give back the plain text byte for byte, so padding has to be worked out
      // from the visible text, without counting escape codes.
      EXPECT_EQ(term::stripEscapes(styled), plain);
    }
  }
}

TEST(CliHelp, WideCharactersKeepTheColumn) {
  Command root;
  root.use = "app";
  root.flags().addBool("größe", 0, false, "Umlauts");
  root.flags().addBool("x", 0, false, "Ascii");
  // addCommand() hands back the stored command, so it can still be filled in after its pointer was
  // moved away.
  Command& wide = root.addCommand(std::make_unique<Command>());
  wide.use = "日本";
  wide.shortDescription = "Japanese";
  std::string help = helpText(root, term::Palette(term::ColorLevel::TrueColor));
  auto widthBefore = [&](const std::string& needle) {
    size_t at = position(help, needle);
    // On the first line rfind gives npos, and npos + 1 wraps to 0, the start of the text.
    size_t start = help.rfind('\n', at) + 1;
    return term::displayWidth(help.substr(start, at - start));
  };
  // "größe" is 7 bytes but 5 columns, and "日本" is 6 bytes but 4 columns. Padding by byte count
  // would shift these rows, which is why display widths are compared here and not column().
  EXPECT_EQ(widthBefore("Umlauts"), widthBefore("Ascii"));
  // Commands and flags share one description column, so a row from each section can be compared.
  EXPECT_EQ(widthBefore("Japanese"), widthBefore("Ascii"));
}

// On a narrow terminal long descriptions wrap at word boundaries, continuation lines in the
// description column; the words are those of the unwrapped help.
TEST(CliHelp, WrapsToTheTerminalWidthAtWordBoundaries) {
  CliTree tree;
  Command& run = tree.find({"run"});
  run.longDescription = "Runs something with a description long enough to need wrapping twice over";
  run.flags().addText("note", 0, "",
                      "A flag whose help text is much longer than the narrow terminal");
  // Splitting on white space removes line breaks and indents. Equal lists then show that wrapping
  // lost, split or reordered no word.
  auto words = [](const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
  };
  // Taken after both changes to `run`, so the wide and narrow texts describe the same command.
  std::string wide = helpText(run, {});
  for (int width : {50, 70}) {
    SCOPED_TRACE(width);
    std::string narrow = helpText(run, {}, width);
    EXPECT_EQ(words(narrow), words(wide));
    std::istringstream lines(narrow);
    for (std::string line; std::getline(lines, line);) {
      // A line with a single word has no place to break and may run over the width, so it is
      // exempt.
      if (words(line).size() > 1) {
        EXPECT_LE(term::displayWidth(line), width) << line;
      }
    }
    size_t at = narrow.find("A flag whose");
    ASSERT_NE(at, std::string::npos);
    // The 1 steps past the newline: with the newline at 99 and the text at 130, the column is 30.
    size_t column = at - narrow.rfind('\n', at) - 1;
    // The next line is a continuation at both widths: the text is 62 characters long and starts to
    // the right of entries such as "-w, --workspace slug", 20 columns wide, so it cannot fit in
    // 70.
    size_t next = narrow.find('\n', at) + 1;
    EXPECT_EQ(narrow.find_first_not_of(' ', next) - next, column);  // continuation indented
  }
  // Width 0 means no limit and gives the same text as leaving the width out.
  EXPECT_EQ(helpText(run, {}, 0), wide);
}

TEST(CliErrorBlock, PlainAndStyledForms) {
  // The block adds the full stop itself. Whether the --help line follows depends on the message:
  // an unknown flag gets it, a wrong argument count does not.
  EXPECT_EQ(errorBlock("unknown flag: --x", term::Palette()),
            "\n  ERROR\n  unknown flag: --x.\n\n  Try --help for usage.\n\n");
  EXPECT_EQ(errorBlock("requires at least 2 arg(s), only received 1", term::Palette()),
            "\n  ERROR\n  requires at least 2 arg(s), only received 1.\n\n");

  std::string styled = errorBlock("unknown flag: --x", term::Palette(term::ColorLevel::TrueColor));
  EXPECT_NE(styled.find("\x1b["), std::string::npos);
  // The styled label has a space on each side inside its colour, so the stripped text differs from
  // the plain form here, unlike in the help.
  EXPECT_EQ(term::stripEscapes(styled),
            "\n   ERROR \n  unknown flag: --x.\n\n  Try --help for usage.\n\n");
}

// Runs a shell pipeline on `page` and returns what it printed.
std::string pipeThrough(const std::string& page, const std::string& command) {
  // mkstemp writes the chosen name over the X's, so this must be a writable array and not a
  // pointer to a literal.
  char path[] = "/tmp/orvex_cli_man_XXXXXX";
  int fd = mkstemp(path);
  EXPECT_GE(fd, 0);
  close(fd);
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the command reads it.
  std::ofstream(path) << page;
  std::string output;
  // The order of the redirections matters: errors are first sent to the pipe, then normal output
  // is dropped. The result holds the diagnostics alone; the other way round, both would be
  // dropped.
  if (FILE* pipe = popen((command + " " + path + " 2>&1 >/dev/null").c_str(), "r")) {
    char buffer[512];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    pclose(pipe);
  }
  std::remove(path);
  return output;
}

TEST(CliManPage, CoversTheTreeAndEscapesRoffSpecials) {
  CliTree tree;
  Command& run = tree.find({"run"});
  // roff reads a line that starts with a dot or a single quote as a request, and a backslash as an
  // escape, so each line here tests one of these.
  run.longDescription = ".starts with a dot\n'and a quote\nback\\slash and \"quotes\"";
  tree.root().manSections = [] {
    return std::vector<ManSection>{
        {"EXIT STATUS", "How it ends.", {{"0", "Success."}, {"-1", "Never."}}}};
  };
  // Attaches the built-in commands, so that the check on `app man` below has a hidden command to
  // leave out.
  tree.run({"--help"}, "9.9");
  std::string page = manPage(tree.root());

  for (const char* section :
       {".TH \"APP\" \"1\"", "\n.SH NAME\napp \\- A test application\n", "\n.SH SYNOPSIS\n",
        "\n.SH DESCRIPTION\n", "\n.SH OPTIONS\n", "\n.SH COMMANDS\n", "\n.SS \"app run\"\n",
        "\n.SS \"app group one\"\n", "\n.SH EXAMPLES\n",
        "\n.SH \"EXIT STATUS\"\nHow it "
        "ends.\n.TP\n\\fB0\\fR\nSuccess.\n.TP\n\\fB\\-1\\fR\nNever.\n"}) {
    EXPECT_NE(page.find(section), std::string::npos) << section << "\n" << page;
  }
  // The closing quote keeps the second needle from matching "app group one".
  EXPECT_LT(page.find(".SS \"app run\""), page.find(".SS \"app group\""));
  EXPECT_NE(page.find("\\fB\\-n\\fR, \\fB\\-\\-lines\\fR \\fIint\\fR"), std::string::npos);
  // \& has no width but takes the first place on the line, so the dot and the quote are printed as
  // text; \e prints a backslash.
  EXPECT_NE(page.find("\n\\&.starts with a dot\n\\&'and a quote\nback\\eslash"), std::string::npos);
  // Covers both the hidden flag --secret and the hidden command secret-tool.
  EXPECT_EQ(page.find("secret"), std::string::npos);
  EXPECT_EQ(page.find(".SS \"app man\""), std::string::npos);

  // The tools may not be installed, so each check runs only where the shell finds its program.
  if (std::system("command -v man >/dev/null 2>&1") == 0) {
    EXPECT_EQ(pipeThrough(page, "MANWIDTH=80 man -l"), "");
  }
  if (std::system("command -v groff >/dev/null 2>&1") == 0) {
    // -ww turns on all warnings and -z suppresses the formatted page, so an empty result means
    // groff had no complaint.
    EXPECT_EQ(pipeThrough(page, "groff -man -Tutf8 -ww -z"), "");
  }
}

}  // namespace
}  // namespace orvex::cli
