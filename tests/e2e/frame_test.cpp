// The executable's frame: help, version, usage errors, argument rules and colour, run as a
// process with standard output and error captured (so neither is a terminal).

#include <gtest/gtest.h>

#include <string>

#include "support/emulator.h"
#include "support/process.h"
#include "term/width.h"

namespace orvex::testsupport {
namespace {

// Starts the orvex executable as a child process in a throwaway home and checks its exit code,
// standard output and standard error separately. Tests go through run(), which lays a test's
// variables over the home's environment; the narrow-terminal test instead uses a pseudo-terminal,
// because wrapping depends on a width. Requested help arrives on standard output with exit code 0,
// and usage errors on standard error with exit code 1. A wrong argument count uses both streams.
class FrameTest : public ::testing::Test {
 protected:
  // An entry in env replaces the home's value of the same name. The home is also the working
  // directory, so a .orvex file lying where the tests were started cannot change a result.
  ProcessResult run(std::vector<std::string> args, Env env = {}) {
    Env full = home_.env();
    for (auto& [k, v] : env) full[k] = v;
    ProcessOptions options = orvexCommand(std::move(args), std::move(full));
    options.cwd = home_.str();
    return runProcess(options);
  }
  TempHome home_;
};

// Looks for the ESC byte, which begins every colour sequence, in both streams, so one call covers
// help and errors alike.
bool hasEscape(const ProcessResult& r) {
  return r.out.find('\x1b') != std::string::npos || r.err.find('\x1b') != std::string::npos;
}

TEST_F(FrameTest, GroupsAndHelpFlagsShowHelpWithoutEscapeCodes) {
  for (auto args : std::vector<std::vector<std::string>>{
           {}, {"--help"}, {"help"}, {"config"}, {"config", "set", "--help"}, {"-h"}}) {
    ProcessResult r = run(args);
    SCOPED_TRACE(::testing::PrintToString(args));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("Usage"), std::string::npos) << r.out;
    EXPECT_FALSE(hasEscape(r));
    EXPECT_EQ(r.err, "");  // no hint line, no configuration touched
  }
  std::string root = run({}).out;
  EXPECT_NE(root.find("Deploy apps and services to the cloud in seconds (orvex.cloud)"),
            std::string::npos);
  // Commands in the order they were attached, not alphabetically (a name at the start of its
  // line: descriptions mention other commands' names).
  auto listed = [&](const std::string& name) { return root.find("\n    " + name + " "); };
  size_t login = listed("login"), project = listed("project"), config = listed("config");
  ASSERT_NE(login, std::string::npos);
  EXPECT_LT(login, project);
  EXPECT_LT(project, config);
  EXPECT_EQ(root.find("  man "), std::string::npos) << "hidden command listed";
}

TEST_F(FrameTest, ForcedColourBringsEscapeCodesBack) {
  EXPECT_TRUE(hasEscape(run({"--help"}, {{"CLICOLOR_FORCE", "1"}})));
  // With both variables set, NO_COLOR wins over CLICOLOR_FORCE.
  EXPECT_FALSE(hasEscape(run({"--help"}, {{"CLICOLOR_FORCE", "1"}, {"NO_COLOR", "1"}})));
}

TEST_F(FrameTest, VersionLine) {
  ProcessResult r = run({"--version"});
  EXPECT_EQ(r.exitCode, 0);
  // rfind with position 0 can match only at the very start, so a result of 0 means "begins with".
  EXPECT_EQ(r.out.rfind("orvex version ", 0), 0u) << r.out;
  EXPECT_EQ(run({"-v"}).out, r.out);
}

TEST_F(FrameTest, UsageErrorsPrintTheErrorBlock) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // A surplus word is reported as an unknown command of the deepest command matched: "login extra"
  // blames "orvex login", not "orvex".
  for (const Case& c : std::vector<Case>{
           {{"confg"}, "unknown command \"confg\" for \"orvex\"."},
           {{"project", "--bogus"}, "unknown flag: --bogus"},
           {{"project", "-x"}, "unknown shorthand flag: 'x' in -x"},
           {{"project", "--workspace"}, "flag needs an argument: --workspace"},
           {{"project", "--json=maybe"}, "invalid argument \"maybe\""},
           {{"login", "extra"}, "unknown command \"extra\" for \"orvex login\"."},
           {{"config", "show", "x"}, "unknown command \"x\" for \"orvex config show\"."},
           {{"secret", "ls", "web"}, "unknown command \"ls\" for \"orvex secret\"."},
       }) {
    ProcessResult r = run(c.args);
    SCOPED_TRACE(::testing::PrintToString(c.args));
    EXPECT_EQ(r.exitCode, 1);
    // Nothing goes to standard output on a usage error, so a program reading the pipe gets no text
    // to mistake for a result.
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("ERROR"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Try --help for usage."), std::string::npos) << r.err;
    EXPECT_FALSE(hasEscape(r));
  }
  // The message itself quotes only the misspelt "confg", so finding "config" means that a
  // suggestion was printed.
  EXPECT_NE(run({"confg"}).err.find("config"), std::string::npos) << "no suggestion";
  EXPECT_NE(run({"secret", "lst"}).err.find("\n    list\n"), std::string::npos) << "no suggestion";
}

TEST_F(FrameTest, WrongArgumentCountShowsHelpThenFails) {
  ProcessResult r = run({"project", "create"});
  // The help goes to standard output while the reason goes to standard error, which is compared
  // whole: no ERROR block surrounds this message.
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.out.find("Create a new project"), std::string::npos);
  EXPECT_EQ(r.out.substr(r.out.size() - 2), "\n\n");
  EXPECT_EQ(r.err, "accepts 1 arg(s), received 0\n");
  ProcessResult two = run({"project", "create", "a", "b"});
  EXPECT_EQ(two.exitCode, 1);
  EXPECT_EQ(two.err, "accepts 1 arg(s), received 2\n");
}

TEST_F(FrameTest, ExtraWordsUnderARunnableGroupAreIgnored) {
  // No key configured: reaching the handler proves the word did not count as a command.
  ProcessResult r = run({"project", "whatever"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("Not authenticated. Run: orvex login"), std::string::npos) << r.err;
}

TEST_F(FrameTest, ManualPageRenders) {
  ProcessResult page = run({"man"});
  ASSERT_EQ(page.exitCode, 0);
  EXPECT_NE(page.out.find(".TH"), std::string::npos);
  TempDir dir;
  dir.write("orvex.1", page.out);
  ProcessOptions man;
  man.argv = {"man", "-l", (dir.path() / "orvex.1").string()};
  // A fixed MANWIDTH keeps the line length independent of where the test runs, and cat as the
  // pager keeps man from waiting for a key.
  man.env = {{"MANWIDTH", "100"}, {"MAN_KEEP_FORMATTING", "0"}, {"PAGER", "cat"}};
  ProcessResult rendered = runProcess(man);
  EXPECT_EQ(rendered.exitCode, 0) << rendered.err;
  // The formatter's complaints about bad markup would appear here.
  EXPECT_EQ(rendered.err, "");
  EXPECT_NE(rendered.out.find("config set"), std::string::npos);
  // Every variable the program reads is named in the ENVIRONMENT section.
  ASSERT_NE(page.out.find(".SH \"ENVIRONMENT\""), std::string::npos);
  // The ASSERT above must come first, since substr throws when given npos. Cutting the page here
  // keeps a variable mentioned only in an earlier section from counting.
  std::string environment = page.out.substr(page.out.find(".SH \"ENVIRONMENT\""));
  for (const char* variable :
       {"ORVEX_API_KEY", "ORVEX_WORKSPACE", "ORVEX_PROJECT", "ORVEX_API_URL", "ORVEX_OAUTH_URL",
        "ORVEX_MCP_URL", "ORVEX_WEB_URL", "ORVEX_RELEASE_URL", "NO_COLOR", "BROWSER"}) {
    EXPECT_NE(environment.find(variable), std::string::npos) << variable;
  }
}

// On a terminal narrower than the help, lines wrap between words, never inside one.
TEST_F(FrameTest, HelpWrapsBetweenWordsOnANarrowTerminal) {
  ProcessOptions options = orvexCommand({"config", "set", "--help"}, home_.env());
  options.cwd = home_.str();
  // 24 rows and 60 columns; the width limit checked below is the same 60.
  PtyProcess pty(options, 24, 60);
  ASSERT_EQ(pty.wait(), 0);
  std::string help = pty.plainOutput();
  for (const char* words : {"Set workspace, project, and host URL defaults.", "(overrides config)",
                            "--local for project-scoped.", "[--api-url <url>]"}) {
    EXPECT_NE(help.find(words), std::string::npos) << words << "\n" << help;
  }
  size_t start = 0;
  for (size_t end; (end = help.find('\n', start)) != std::string::npos; start = end + 1) {
    std::string line = help.substr(start, end - start);
    // Only lines with a space after their first word are measured. A single long word cannot be
    // wrapped, so it may pass 60 columns, and on a blank line both searches give npos, which skips
    // it too.
    if (line.find(' ', line.find_first_not_of(' ')) != std::string::npos) {
      EXPECT_LE(term::displayWidth(line), 60) << line;
    }
  }
}

}  // namespace
}  // namespace orvex::testsupport
