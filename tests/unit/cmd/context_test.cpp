// The command frame's decisions: the validation messages, the upgrade hints of failures and
// what the context reaches for a command.

#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "cmd/context_check.h"
#include "cmd/fatal.h"
#include "cmd/install_method.h"
#include "cmd/root.h"
#include "sdk/client.h"
#include "sdk/records.h"
#include "support/fake_environment.h"
#include "support/fake_graphql.h"
#include "support/fake_processes.h"
#include "term/layout.h"
#include "term/style.h"

namespace orvex::cmd {
namespace {

// Checks the parts a command relies on before and around its work: validating the configured
// project, hints after a failure, recognising how the program was installed, opening a browser and
// holding output back. The first tests call plain functions and compare their text. The others
// build a Context over string streams and give it fake collaborators before using it. In the gate
// test the order matters: settings and answers first, then the check, then the gate.
sdk::Project project(const std::string& slug) {
  sdk::Project p;
  p.Slug = slug;
  return p;
}

TEST(ContextTest, ProjectSelection) {
  std::vector<sdk::Project> projects = {project("web"), project("api"), project("db")};
  EXPECT_TRUE(validateProjectSelection("team", "", projects, nullptr));
  EXPECT_TRUE(validateProjectSelection("team", "api", projects, nullptr));

  Status missing = validateProjectSelection("team", "API", projects, nullptr);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message(),
            "configured project \"API\" was not found in workspace \"team\"; available "
            "projects: api, db, web");
  EXPECT_EQ(validateProjectSelection("default", "x", {}, nullptr).error().message(),
            "configured project \"x\" was not found in workspace \"default\"");

  Error cause("input: projectList workspace \"nope\" not found\n");
  Status unusable = validateProjectSelection("nope", "x", {}, &cause);
  ASSERT_FALSE(unusable);
  EXPECT_EQ(unusable.error().message(),
            "configured workspace \"nope\" is not usable: input: projectList workspace \"nope\" "
            "not found\n");
  ASSERT_NE(unusable.error().cause(), nullptr);

  // Names from the configuration are quoted with escapes, never raw.
  EXPECT_EQ(validateProjectSelection("t\x1b[2J\"", "a\u202eb", {}, nullptr).error().message(),
            "configured project \"a\\u202eb\" was not found in workspace \"t\\x1b[2J\\\"\"");
  EXPECT_EQ(validateProjectSelection("n\xff", "x", {}, &cause).error().message(),
            "configured workspace \"n\\xff\" is not usable: " + cause.message());

  // A failure of the program's own machinery is no verdict on the workspace: it stays itself.
  Error local = localFailure("libcurl could not be loaded; install it");
  Status machinery = validateProjectSelection("team", "api", {}, &local);
  ASSERT_FALSE(machinery);
  EXPECT_EQ(machinery.error().message(), "libcurl could not be loaded; install it");
}

TEST(UpgradeHintTest, SchemaMismatchMarkers) {
  const term::Palette plain;
  EXPECT_TRUE(looksLikeSchemaMismatch("input: Cannot Query Field \"x\" on type \"Y\"."));
  EXPECT_TRUE(looksLikeSchemaMismatch("returned error 422: {}"));
  EXPECT_FALSE(looksLikeSchemaMismatch("workspace not found"));
  EXPECT_TRUE(upgradeHintLines(plain, "workspace not found", std::nullopt).empty());

  std::vector<std::string> hints = upgradeHintLines(plain, "Did you mean \"slug\"?", std::nullopt);
  ASSERT_GE(hints.size(), 3u);
  EXPECT_EQ(hints[0], "");
  EXPECT_EQ(hints[1], "  Hint: your CLI may be older than the API schema.");
  // The label's two spaces are part of it, in its colour.
  hints = upgradeHintLines(term::Palette(term::ColorLevel::TrueColor), "Did you mean \"slug\"?",
                           std::nullopt);
  ASSERT_GE(hints.size(), 3u);
  EXPECT_EQ(hints[1], term::warnStyle.render("  Hint:", term::ColorLevel::TrueColor) +
                          " your CLI may be older than the API schema.");
  EXPECT_TRUE(hints[1].starts_with("\x1b[")) << hints[1];
}

// Styles follow standard output; the usage-error block follows standard error, where it goes;
// a TERM that is dumb or unset names a terminal that cannot redraw.
TEST(TerminalFactsTest, ColourFollowsEachStreamAndTermNamesWhatCanRedraw) {
  using term::ColorLevel;
  struct Case {
    std::map<std::string, std::string> vars;
    bool outIsTerminal, errIsTerminal;
    ColorLevel colorLevel, errColorLevel;
    bool dumb;
  };
  const Case cases[] = {
      {{{"TERM", "xterm-256color"}}, true, true, ColorLevel::Ansi256, ColorLevel::Ansi256, false},
      // orvex bogus >file on a colour terminal: the block on standard error keeps its colour.
      {{{"TERM", "xterm-256color"}}, false, true, ColorLevel::None, ColorLevel::Ansi256, false},
      {{{"TERM", "xterm-256color"}}, true, false, ColorLevel::Ansi256, ColorLevel::None, false},
      {{{"TERM", "xterm"}, {"COLORTERM", "truecolor"}, {"NO_COLOR", "1"}},
       true,
       true,
       ColorLevel::None,
       ColorLevel::None,
       false},
      {{{"TERM", "dumb"}}, true, true, ColorLevel::None, ColorLevel::None, true},
      {{{"CLICOLOR_FORCE", "1"}}, false, false, ColorLevel::Basic16, ColorLevel::Basic16, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.vars));
    testsupport::FakeEnvironment environment;
    environment.vars = c.vars;
    std::istringstream in;
    std::ostringstream out, err;
    Context context(in, out, err);
    context.environment = &environment;
    context.outIsTerminal = c.outIsTerminal;
    context.errIsTerminal = c.errIsTerminal;
    readTerminalFacts(context);
    EXPECT_EQ(context.colorLevel, c.colorLevel);
    EXPECT_EQ(context.errColorLevel, c.errColorLevel);
    EXPECT_EQ(context.dumbTerminal, c.dumb);
  }
}

TEST(UpgradeHintTest, InstallMethods) {
  EXPECT_EQ(detectInstallMethodFromPaths(
                {"/usr/bin/orvex", "/usr/lib/node_modules/@brimlab/cli/bin/orvex"}),
            "npm");
  EXPECT_EQ(detectInstallMethodFromPaths({"C:\\x\\node_modules\\cli\\orvex.exe"}), "npm");
  EXPECT_EQ(detectInstallMethodFromPaths({"/opt/homebrew/Cellar/orvex/0.1.52/bin/orvex"}),
            "homebrew");
  EXPECT_EQ(detectInstallMethodFromPaths({"/usr/local/bin/orvex"}), "binary");
  EXPECT_EQ(detectInstallMethod("/nonexistent/node_modules/@brimlab/cli/bin/orvex"), "npm");
  EXPECT_EQ(detectInstallMethod(std::nullopt), "unknown");

  UpgradeCommand npm = updateCommand("npm", "0.2.0");
  EXPECT_EQ(npm.program, "npm");
  EXPECT_EQ(npm.args, (std::vector<std::string>{"install", "-g", "@brimlab/cli@0.2.0"}));
  EXPECT_EQ(updateCommand("homebrew", "x").args,
            (std::vector<std::string>{"upgrade", "brimlab/tap/orvex"}));
  EXPECT_EQ(updateCommand("binary", "x").program, "");

  const term::Palette plain;
  EXPECT_EQ(updateInstructionLines(plain, "npm", "latest"),
            std::vector<std::string>{"  Run: npm install -g @brimlab/cli@latest"});
  std::vector<std::string> binary = updateInstructionLines(plain, "binary", "0.2.0");
  ASSERT_EQ(binary.size(), 6u);
  EXPECT_EQ(binary[0], "  Install the latest version:");
  EXPECT_EQ(binary[1], "    brew install brimlab/tap/orvex");
  EXPECT_EQ(binary[3], "    npx @brimlab/cli@latest");
  EXPECT_EQ(binary[5], "    https://github.com/brimlab/cli/releases/tag/v0.2.0");
}

// The browser is chosen from the context's environment and started by its process runner.
TEST(ContextTest, OpensTheBrowserThroughTheContext) {
  std::istringstream in;
  std::ostringstream out, err;
  Context ctx(in, out, err);
  testsupport::FakeEnvironment env;
  testsupport::FakeProcesses processes;
  ctx.environment = &env;
  ctx.processes = &processes;
  env.vars["BROWSER"] = "my-browser --new-window";
  ctx.openBrowser("http://127.0.0.1:1/x");
#ifdef __APPLE__
  std::vector<std::string> want = {"open", "http://127.0.0.1:1/x"};
#else
  // The variable is split at blanks into program and arguments, and the address is added last. On
  // macOS the variable is ignored in favour of open.
  std::vector<std::string> want = {"my-browser", "--new-window", "http://127.0.0.1:1/x"};
#endif
  EXPECT_EQ(processes.started, std::vector<std::vector<std::string>>{want});
}

// A table cell is the record's own text wherever it is shown as it is, and a copy only where a
// terminal must see it changed.
TEST(ContextTest, TableCellsAreCopiedOnlyWhenMadeVisible) {
  std::istringstream in;
  std::ostringstream out, err;
  Context ctx(in, out, err);
  struct Case {
    std::string text;
    bool terminal;
    std::string shown;  // empty: the text itself, not copied
  };
  const Case cases[] = {
      {"plain name", true, ""},
      {"日本 ✓ é", true, ""},  // valid UTF-8 that needs no change
      {"", true, ""},
      {"a\x1b]0;x\ab", false, ""},  // a pipe gets every byte
      {"two\nlines", false, ""},
      {"a\x1b[2Jb", true, "a\\x1b[2Jb"},
      {"two\nlines", true, "two\\nlines"},
      {"\u202eexe.txt", true, "\\u202eexe.txt"},
      {"bad\xFF", true, "bad\\xff"},
  };
  term::CellTexts texts;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ctx.outIsTerminal = c.terminal;
    std::string_view cell = ctx.outCell(c.text, texts);
    if (c.shown.empty()) {
      EXPECT_EQ(cell.data(), c.text.data());
      EXPECT_EQ(cell.size(), c.text.size());
    } else {
      EXPECT_EQ(cell, c.shown);
      EXPECT_EQ(cell, ctx.outLine(c.text));
    }
  }
}

// While the check is on its way, the command's reads go out and its writes, mutations and
// commands run in a container (a query, but no read) wait. A failed check is the answer the
// SDK hands back to every request, as an error value carrying the check's verdict (nothing is
// thrown through the client), neither the mutation nor the command goes out, and the streams
// and forms refuse with the check's failure, so nothing is written. Once the gate is off the
// streams are reached at once again.
TEST(ContextTest, TheGateHoldsOutputAndMutationsUntilTheCheckHasPassed) {
  const std::string verdict =
      "configured project \"nope\" was not found in workspace \"default\"; "
      "available projects: web";
  for (bool passes : {false, true}) {
    SCOPED_TRACE(passes ? "passes" : "fails");
    std::istringstream in;
    std::ostringstream out, err;
    Context ctx(in, out, err);
    auto platform = std::make_shared<testsupport::FakeGraphQL>();
    platform->answerLate = true;
    ctx.transport = platform;
    ctx.resolvedConfig.APIKey = "orx_k";
    ctx.resolvedConfig.APIURL = "https://api.example.test/graphql";
    ctx.resolvedConfig.Project = passes ? "web" : "nope";
    // The check's list, and the command's own when the check fails.
    for (int i = passes ? 1 : 2; i > 0; --i) {
      platform->respond("listProjects", {{"projectList", {{"nodes", {{{"slug", "web"}}}}}}});
    }
    if (passes) {
      platform->respond("deleteProject", {{"projectDelete", true}});
      platform->respond("execService", {{"serviceExec", {{"exitCode", 0}}}});
    }
    auto check = std::make_shared<ContextCheck>(ctx, ctx.newClient());
    ctx.contextGate = std::make_shared<ContextGate>(check);
    // The SDK's client straight on the held transport: what it returns is what it was given.
    sdk::Client client = sdk::NewClient({.apiKey = "orx_k",
                                         .endpoint = ctx.resolvedConfig.APIURL,
                                         .transport = ctx.contextGate->hold(platform)});

    // The command run first, before anything else waits for the check.
    if (passes) {
      EXPECT_TRUE(client.Exec({.name = "api"}, {}, "./migrate --apply"));
      ctx.out() << "shown";
      EXPECT_TRUE(client.DeleteProject("web", ""));
      EXPECT_EQ(out.str(), "shown");
    } else {
      Result<sdk::ExecResult> exec;
      Status deleted;
      Result<std::vector<sdk::Project>> read;
      // The read goes out beside the check; its answer is the check's failure.
      EXPECT_NO_THROW(read = client.ListProjects(""));
      EXPECT_EQ(platform->mostInFlight(), 2u);
      EXPECT_NO_THROW(exec = client.Exec({.name = "api"}, {}, "./migrate --apply"));
      EXPECT_NO_THROW(deleted = client.DeleteProject("web", ""));
      for (const Error* error : {&exec.error(), &deleted.error(), &read.error()}) {
        EXPECT_EQ(error->message(), verdict);
        const auto* failed = error->detail<ContextCheckFailed>();
        ASSERT_NE(failed, nullptr);
        EXPECT_EQ(failed->failure.message(), verdict);
      }
      // However a command wraps the error, the check's own text is what it ends with.
      for (const Error& wrapped : {deleted.error(), deleted.error().wrap("cannot delete")}) {
        try {
          orFatal(Status(fail(wrapped)), "Failed to delete project");
          ADD_FAILURE() << "no failure";
        } catch (const Failure& failure) {
          EXPECT_EQ(failure.message(), verdict);
        }
      }
      EXPECT_THROW((void)ctx.out(), Failure);
      EXPECT_THROW((void)ctx.err(), Failure);
      EXPECT_THROW((void)ctx.forms(), Failure);
      EXPECT_EQ(out.str() + err.str(), "");
      try {
        ctx.awaitContextCheck();
        ADD_FAILURE() << "the check passed";
      } catch (const Failure& failure) {
        EXPECT_EQ(failure.message(), verdict);
      }
    }
    EXPECT_EQ(platform->sent("deleteProject").size(), passes ? 1u : 0u);
    // Sent only once the check's answer was in; a read went out all the same.
    std::vector<std::string> order;
    for (const sys::Json& body : platform->sent()) order.push_back(body["operationName"]);
    using Names = std::vector<std::string>;
    const Names expected = passes ? Names{"listProjects", "execService", "deleteProject"}
                                  : Names{"listProjects", "listProjects"};
    EXPECT_EQ(order, expected);
    ctx.contextGate.reset();
    ctx.out() << "!";
    EXPECT_TRUE(out.good());
    EXPECT_EQ(out.str(), passes ? "shown!" : "!");
  }
}

// A command reaches its streams only through the accessors that wait for the check: the
// command tree's own stream members cannot be written to through the context.
template <class C>
concept WritesPastTheGate = requires(C& context) {
  context.out << "x";
};
static_assert(!WritesPastTheGate<Context>);
static_assert(WritesPastTheGate<cli::RunContext>);

}  // namespace
}  // namespace orvex::cmd
