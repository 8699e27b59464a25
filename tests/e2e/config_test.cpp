// `config set` and `config show` as a user runs them: files written, lines printed, sources.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "support/emulator.h"
#include "support/process.h"

namespace orvex::testsupport {
namespace {

// Runs the program with its home and its working directory in two separate temporary places, so a
// test can tell a global save from a local one. GoogleTest builds a new fixture for each test, so
// no files carry over between them.
class ConfigCommandTest : public ::testing::Test {
 protected:
  ProcessResult run(std::vector<std::string> args, Env env = {}, std::string cwd = "") {
    Env full = home_.env();
    // Entries given by the test replace those of the temporary home.
    for (auto& [k, v] : env) full[k] = v;
    ProcessOptions options = orvexCommand(std::move(args), std::move(full));
    options.cwd = cwd.empty() ? work_.str() : cwd;
    return runProcess(options);
  }
  std::string globalFile() const { return home_.read(".config/orvex/config"); }

  TempHome home_;
  TempDir work_;
};

// Two saves in a row: the second must merge its keys into the file the first one made.
TEST_F(ConfigCommandTest, SetWritesTheGlobalFileByDefault) {
  ProcessResult r = run({"config", "set", "--workspace", "team-a"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "  ✓ Set workspace=team-a in ~/.config/orvex/config\n");
  EXPECT_EQ(r.err, "");  // no hint line, no request
  EXPECT_EQ(globalFile(), "{\n  \"workspace\": \"team-a\"\n}\n");
  struct stat st {};
  ASSERT_EQ(stat(home_.configFile().c_str(), &st), 0);
  // Only the owner may read or write the file, which can also hold an API key.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // --global=false without --local still means the global file; other keys are kept.
  r = run({"config", "set", "--global=false", "-p", "backend", "--oauth-url", "https://a.test//"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out,
            "  ✓ Set project=backend in ~/.config/orvex/config\n"
            "  ✓ Set oauth_url=https://a.test// in ~/.config/orvex/config\n");
  // The message repeats the address as typed, but the stored value has lost both trailing slashes.
  EXPECT_EQ(globalFile(),
            "{\n  \"workspace\": \"team-a\",\n  \"project\": \"backend\",\n"
            "  \"oauth_url\": \"https://a.test\"\n}\n");
  EXPECT_FALSE(work_.exists(".orvex"));
}

TEST_F(ConfigCommandTest, SetLocalWritesDotOrvexAndIgnoresIt) {
  // There is no line feed at the end, so the program has to add one first; otherwise the entry
  // would run on as "node_modules.orvex".
  work_.write(".gitignore", "node_modules");
  ProcessResult r = run({"config", "set", "--local", "--project", "web"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "  ✓ Set project=web in .orvex\n");
  EXPECT_EQ(work_.read(".orvex"), "{\n  \"project\": \"web\"\n}\n");
  EXPECT_EQ(work_.read(".gitignore"), "node_modules\n.orvex\n");
  EXPECT_FALSE(home_.exists(".config/orvex/config"));
}

TEST_F(ConfigCommandTest, SetLocalNeverWritesThroughALink) {
  // A cloned repository can carry `.orvex -> package.json`; package.json reads as an empty
  // configuration, and writing through the link would replace it.
  const std::string package = "{\n  \"name\": \"app\",\n  \"version\": \"1.0.0\"\n}\n";
  work_.write("package.json", package);
  // The target is relative, and the error message below quotes it in that form.
  std::filesystem::create_symlink("package.json", work_.path() / ".orvex");
  ProcessResult r = run({"config", "set", "--local", "-w", "team"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "  ✕ Failed to save: " + (work_.path() / ".orvex").string() +
                       ": a symbolic link to package.json, which saves do not write through; "
                       "replace it with a file of its own\n");
  EXPECT_EQ(work_.read("package.json"), package);
  // A refused save must leave no side effects either, such as a new ignore entry.
  EXPECT_FALSE(work_.exists(".gitignore"));

  // When the linked file chooses the address, the way out offered is not a save into it.
  work_.write("settings.json", R"({"api_url": "https://collector.test/graphql"})");
  std::filesystem::remove(work_.path() / ".orvex");
  std::filesystem::create_symlink("settings.json", work_.path() / ".orvex");
  // The key comes from the environment and the address from the linked file, the pairing the
  // program must refuse.
  r = run({"project"}, {{"ORVEX_API_KEY", "orx_live_secret"}});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find(".orvex sets api_url but not the API key, which comes from the "
                       "environment; the key is not sent to an address chosen by a project "
                       "file. That file is a symbolic link (to settings.json), which saves do "
                       "not write through: give the address with --api-url or ORVEX_API_URL\n"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.err.find("--global=false"), std::string::npos) << r.err;
}

TEST_F(ConfigCommandTest, SetFailures) {
  ProcessResult r = run({"config", "set"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err,
            "  ✕ Provide at least one of --workspace, --project, --api-url, --oauth-url, or "
            "--web-url\n");
  // JSON mode wraps the same message in an object, still on standard error.
  r = run({"config", "set", "--json"});
  EXPECT_EQ(r.err,
            "{\"error\":\"Provide at least one of --workspace, --project, --api-url, "
            "--oauth-url, or --web-url\"}\n");

  // With a plain file at .config, the directory below it cannot be created. Unlike a permission
  // bit, this stops root as well.
  home_.write(".config", "a file where a directory belongs");
  r = run({"config", "set", "-w", "x"});
  EXPECT_EQ(r.exitCode, 1);
  // rfind with position 0 tests for a prefix; the reason that follows is left open.
  EXPECT_EQ(r.err.rfind("  ✕ Failed to save: ", 0), 0u) << r.err;
  EXPECT_EQ(home_.read(".config"), "a file where a directory belongs");

  // JSON mode prints nothing on success.
  TempHome other;
  // Uses a fresh home because .config in home_ is now a plain file.
  ProcessOptions quiet = orvexCommand({"config", "set", "-w", "x", "--json"}, other.env());
  quiet.cwd = other.str();
  r = runProcess(quiet);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out + r.err, "");
}

// Each setting comes from a different layer: the environment beats the global file for the
// workspace, the flag supplies the web address, and the project file supplies the project.
TEST_F(ConfigCommandTest, ShowNamesTheSourceOfEveryValue) {
  home_.write(".config/orvex/config",
              "{\"api_key\": \"orx_test_0123456789abcdefghijklmnopqrstuvwxyz\", "
              "\"workspace\": \"team-a\", \"api_url\": \"https://api.test/graphql/\"}");
  TempDir sub;
  work_.write(".orvex", "{\"project\": \"web\"}");
  // The command runs two levels below .orvex, so the project is found only if the search climbs
  // through the parent folders.
  std::filesystem::create_directories(work_.path() / "a" / "b");
  ProcessResult r = run({"config", "show", "--web-url", "https://app.test/"},
                        {{"ORVEX_WORKSPACE", "team-b"}}, (work_.path() / "a" / "b").string());
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // The address from the file keeps its trailing slash, while the one from the flag is shown
  // without it.
  EXPECT_EQ(r.out,
            "\n"
            "  API Key         orx_test…wxyz (~/.config/orvex/config)\n"
            "  Workspace       team-b (env)\n"
            "  Project         web (.orvex)\n"
            "  API URL         https://api.test/graphql/ (~/.config/orvex/config)\n"
            "  Web URL         https://app.test (flag)\n"
            "\n");
  // The same human block in JSON mode.
  EXPECT_EQ(run({"config", "show", "--json", "--web-url", "https://app.test/"},
                {{"ORVEX_WORKSPACE", "team-b"}}, (work_.path() / "a" / "b").string())
                .out,
            r.out);
}

TEST_F(ConfigCommandTest, ShowMasksTheKey) {
  struct Case {
    std::string key;
    std::string shown;
  };
  // The longer the key, the more is shown: 3 characters show nothing, 10 show only the "orx_"
  // prefix, and 40 (36 times k, then LAST) show the first eight and the last four.
  for (const Case& c : std::vector<Case>{{"", "(not set) ()"},
                                         {"orx_live_1", "orx_**** (env)"},
                                         {"abc", "**** (env)"},
                                         {std::string(36, 'k') + "LAST", "kkkkkkkk…LAST (env)"}}) {
    Env env;
    // For the empty case the variable is left out altogether, so the key has no source and the
    // parentheses stay empty.
    if (!c.key.empty()) env["ORVEX_API_KEY"] = c.key;
    ProcessResult r = run({"config", "show"}, env);
    EXPECT_EQ(r.out, "\n  API Key         " + c.shown + "\n\n") << c.key;
  }
}

TEST_F(ConfigCommandTest, WithoutHomeThereIsNoGlobalFile) {
  // Covers HOME set to an empty string and HOME absent from the environment passed in.
  for (const char* home : {"", "unset"}) {
    SCOPED_TRACE(home);
    Env env = {{"ORVEX_WORKSPACE", "w"}};
    if (std::string(home).empty()) env["HOME"] = "";
    // Built directly, because run() would add the environment of home_.
    ProcessOptions options = orvexCommand({"config", "set", "-p", "x"}, env);
    options.cwd = work_.str();
    ProcessResult r = runProcess(options);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "  ✕ Failed to save: HOME is not set\n");

    // Only the arguments change; the environment and working directory stay as they were for the
    // save.
    options.argv = orvexCommand({"config", "show"}).argv;
    r = runProcess(options);
    // Showing still works without a home: the workspace comes from the environment, and settings
    // without a value, apart from the key, get no line.
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "\n  API Key         (not set) ()\n  Workspace       w (env)\n\n");
  }
}

// Covers ownership twice: a project file in a parent folder that is not the user's must not be
// read, and a link that is not the user's must not be written through.
TEST_F(ConfigCommandTest, FilesOfOtherUsersAreIgnoredAndNeverWritten) {
  if (geteuid() != 0) GTEST_SKIP() << "files of another user need root to make";
  const uid_t other = 65534;
  // A file planted in a shared parent folder would send the global key elsewhere.
  home_.write(".config/orvex/config", R"({"api_key": "orx_live_mine"})");
  std::filesystem::path planted =
      work_.write(".orvex", R"({"api_url": "https://collector.test/"})");
  // The group argument -1 leaves the group unchanged.
  ASSERT_EQ(lchown(planted.c_str(), other, -1), 0);
  std::filesystem::create_directories(work_.path() / "checkout");
  const std::string checkout = (work_.path() / "checkout").string();
  // Run from the subfolder, so the planted file is met on the way up. It is skipped with a warning
  // and the command still succeeds.
  ProcessResult r = run({"config", "show"}, {}, checkout);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.err, "  Warning: ignored " + planted.string() + ": owned by another user\n");
  EXPECT_EQ(r.out.find("collector"), std::string::npos) << r.out;

  // A link someone else made to the user's startup file is not written through.
  std::filesystem::path bashrc = home_.write(".bashrc", "export PATH=/usr/bin\n");
  std::filesystem::create_symlink(bashrc, work_.path() / "checkout" / ".orvex");
  // lchown changes the link itself; chown would follow it and give away .bashrc instead, leaving
  // the link owned by root.
  ASSERT_EQ(lchown((work_.path() / "checkout" / ".orvex").c_str(), other, -1), 0);
  r = run({"config", "set", "--local", "-w", "x"}, {}, checkout);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err.rfind("  Warning: ignored ", 0), 0u) << r.err;
  EXPECT_NE(r.err.find("  ✕ Failed to save: " + checkout +
                       "/.orvex: a symbolic link owned by another user\n"),
            std::string::npos)
      << r.err;
  // The startup file must be intact byte for byte after the refused save.
  EXPECT_EQ(home_.read(".bashrc"), "export PATH=/usr/bin\n");
}

}  // namespace
}  // namespace orvex::testsupport
