// Saving: merge-and-write, the file's exact form, its mode, files that must not be replaced, the
// global directory, the local file and its .gitignore line. How the file is replaced (kept
// permissions, links, failures) is the file helpers' part: tests/unit/sys/files_test.cpp.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "config/config.h"
#include "config_fixture.h"

namespace orvex::config::testing {
namespace {

namespace fs = std::filesystem;

using SaveTest = ConfigTest;

// Saves are run against the fixture's temporary tree and judged by what is on disk afterwards:
// exact bytes, mode bits and the names left in the folder. The tests go through writeConfig for a
// given path, SaveGlobal for the file under env.home, SaveLocal for the one in env.cwd, and
// addToGitignore directly. Refusals are checked twice, by the error text and by the old content
// still being there. The tests share state only through env and the tree, both set up afresh for
// each test. This first test pins merging: fields absent from the update survive, and a URL of
// blanks removes its line.
TEST_F(SaveTest, WriteConfigMergesIntoTheExactFileForm) {
  struct Case {
    const char* name;
    std::optional<std::string> existing;  // nullopt: no file
    Config updates;
    std::string want;
  };
  const Case cases[] = {
      {"new file", std::nullopt, {.Workspace = "team"}, "{\n  \"workspace\": \"team\"\n}\n"},
      {"merge keeps the API key",
       R"({"api_key": "orx_live_abc", "workspace": "old"})",
       {.Workspace = "new"},
       "{\n  \"api_key\": \"orx_live_abc\",\n  \"workspace\": \"new\"\n}\n"},
      {"urls are trimmed; blank url drops out",
       R"({"api_url": "https://old.example/graphql", "web_url": "https://app.old.example"})",
       {.APIURL = " https://api.example/graphql/ ",
        .OAuthURL = "https://auth.example///",
        .WebURL = "   "},
       "{\n  \"api_url\": \"https://api.example/graphql/\",\n"
       "  \"oauth_url\": \"https://auth.example\"\n}\n"},
      {"table order and html escaping",
       R"({"web_url": "https://w.example", "project": "p"})",
       {.APIKey = "k", .Workspace = "a<b>&c"},
       "{\n  \"api_key\": \"k\",\n  \"workspace\": \"a\\u003cb\\u003e\\u0026c\",\n"
       "  \"project\": \"p\",\n  \"web_url\": \"https://w.example\"\n}\n"},
      {"slugs are stored as given",
       std::nullopt,
       {.Workspace = " spaced "},
       "{\n  \"workspace\": \" spaced \"\n}\n"},
  };
  const std::string path = work("config");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this a case with no existing file would merge into the result of the case before it.
    fs::remove(path);
    if (c.existing) writeFile(path, *c.existing, 0600);

    ASSERT_TRUE(writeConfig(path, c.updates));
    EXPECT_EQ(readFile(path), c.want);
    EXPECT_EQ(entries(work()), std::set<std::string>{"config"});  // no temporary file left
  }
}

TEST_F(SaveTest, NewFilesAre0600WhateverTheUmask) {
  ::umask(077);
  // TearDown puts back the mask saved by SetUp, so the change made here does not reach later
  // tests.
  const std::string fresh = work("fresh");
  ASSERT_TRUE(writeConfig(fresh, {.Workspace = "a"}));
  EXPECT_EQ(modeOf(fresh), 0600u);
}

// The three writes build on one another: each merges into the file the previous one left, so their
// order matters.
TEST_F(SaveTest, AFileHoldingTheKeyIsAlways0600) {
  const std::string path = work("config");
  writeFile(path, R"({"workspace": "w"})", 0644);
  ASSERT_TRUE(writeConfig(path, {.Project = "p"}));
  EXPECT_EQ(modeOf(path), 0644u);  // no key: the user's choice stays
  ASSERT_TRUE(writeConfig(path, {.APIKey = "orx_live_secret"}));
  EXPECT_EQ(modeOf(path), 0600u);
  // This update carries no key, but the merged file still holds the one from the write before, so
  // the content decides the mode, not the update.
  ASSERT_TRUE(writeConfig(path, {.Project = "q"}));  // and stays so
  EXPECT_EQ(modeOf(path), 0600u);
}

TEST_F(SaveTest, AFileThatIsNotAConfigurationIsNeverReplaced) {
  // Rewriting it would lose the stored key along with the bad value.
  struct Case {
    std::string content;
    std::string reason;
  };
  // In the first case the update would overwrite the bad value itself, and the save is still
  // refused, because the old file must parse before anything is merged. The second text is 28
  // bytes long, so byte 29 is the position just past its end, where the parser ran out of input.
  const Case cases[] = {
      {R"({"api_key": "orx_live_keep", "workspace": 5})",
       "\"workspace\" holds a number, not a string"},
      {"{\"api_key\": \"orx_live_keep\",", "not valid JSON (at byte 29)"},
      {"{\"api_key\": \"orx_live_keep\", \"project\": \"\xFF\"}", "invalid UTF-8"},
  };
  // SetUp makes only the home and working folders, so the test relies on writeFile to create the
  // ones between home and this file.
  const std::string path = GlobalPath(env);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    writeFile(path, c.content, 0600);
    Status saved = SaveGlobal({.Workspace = "new"}, env);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().message(), path + ": not a valid configuration: " + c.reason);
    EXPECT_EQ(readFile(path), c.content);
    EXPECT_EQ(entries(fs::path(path).parent_path().string()), std::set<std::string>{"config"});
  }
}

// The save itself must succeed: a .gitignore that is a link is passed over, not reported as an
// error. The last check shows that the link was not swapped for a regular file either.
TEST_F(SaveTest, GitignoreIsAppendedToOnlyWhenItIsARegularFile) {
  const std::string elsewhere = env.home + "/notes.txt";
  writeFile(elsewhere, "keep\n");
  fs::create_symlink(elsewhere, work(".gitignore"));
  ASSERT_TRUE(SaveLocal({.Workspace = "w"}, env));
  EXPECT_EQ(readFile(elsewhere), "keep\n");
  EXPECT_TRUE(fs::is_symlink(work(".gitignore")));
}

TEST_F(SaveTest, UnreadableFileIsNotOverwritten) {
  // Its other settings would be lost.
  const std::string dir = work("locked");
  const std::string path = dir + "/.orvex";
  const std::string old = R"({"api_key": "keep-me", "workspace": "old"})";
  // Mode 0200 lets the owner write but not read, so a save that skipped reading could still
  // replace the content.
  writeFile(path, old, 0200);
  // The acting user has to own the file, or the save could be refused for its owner before the
  // missing read permission came into play.
  ASSERT_EQ(::chown(path.c_str(), UnprivilegedScope::actingUser(), -1), 0);
  FakeEnvironment inLocked = env;
  inLocked.cwd = dir;

  Status saved;
  {
    // Root reads files whatever their mode, so the save must run without privileges to fail. The
    // block ends the scope before the checks, which need the original rights again.
    UnprivilegedScope unprivileged;
    if (!unprivileged.ok()) GTEST_SKIP() << "cannot drop privileges";
    saved = SaveLocal({.Workspace = "new"}, inLocked);
  }

  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().message(), "open " + path + ": Permission denied");
  // When the tests do not run as root, the file cannot be read back until its owner has read
  // permission.
  fs::permissions(path, fs::perms(0600));
  EXPECT_EQ(readFile(path), old);
  EXPECT_EQ(entries(dir), std::set<std::string>{".orvex"});  // no temp file, no .gitignore
}

// The message says read, not open, because opening a directory for reading succeeds and only the
// read fails.
TEST_F(SaveTest, DirectoryInPlaceOfTheFileIsAnError) {
  fs::create_directories(work(".orvex"));
  Status saved = SaveLocal({.Workspace = "w"}, env);
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().message(), "read " + work(".orvex") + ": Is a directory");
}

TEST_F(SaveTest, SaveGlobalCreatesItsDirectoryWithParents) {
  ASSERT_TRUE(SaveGlobal({.Workspace = "team"}, env));

  const std::string path = GlobalPath(env);
  EXPECT_EQ(readFile(path), "{\n  \"workspace\": \"team\"\n}\n");
  EXPECT_EQ(modeOf(path), 0600u);
  // Under the fixture's mask of 022 a default mkdir would give 0755, so 0700 shows that the mode
  // is asked for explicitly, for the parent as well as the last folder.
  EXPECT_EQ(modeOf(env.home + "/.config"), 0700u);
  EXPECT_EQ(modeOf(env.home + "/.config/orvex"), 0700u);
  EXPECT_FALSE(fs::exists(work(".gitignore")));
}

TEST_F(SaveTest, SaveGlobalFailures) {
  writeFile(env.home + "/.config", "not a directory");
  Status saved = SaveGlobal({.Workspace = "team"}, env);
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().message(), "mkdir " + env.home + "/.config: Not a directory");

  // An empty home counts as unset. Clearing it does not disturb the cleanup, which works from the
  // fixture's own root path.
  env.home.clear();
  saved = SaveGlobal({.Workspace = "team"}, env);
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().message(), "HOME is not set");
}

TEST_F(SaveTest, SaveLocalWritesInTheWorkingDirectoryNotTheFileFoundAbove) {
  // Taken before env.cwd changes, because work() builds its paths from the current value.
  const std::string above = work(".orvex");
  writeFile(above, R"({"workspace": "parent"})", 0600);
  const std::string sub = work("sub");
  fs::create_directories(sub);
  env.cwd = sub;

  ASSERT_TRUE(SaveLocal({.Project = "p"}, env));

  EXPECT_EQ(readFile(sub + "/.orvex"), "{\n  \"project\": \"p\"\n}\n");
  EXPECT_EQ(modeOf(sub + "/.orvex"), 0600u);
  EXPECT_EQ(readFile(sub + "/.gitignore"), ".orvex\n");
  EXPECT_EQ(readFile(above), R"({"workspace": "parent"})");
  // The nearest file wins as a whole: the new one in sub has no workspace, and the parent's value
  // is not merged in.
  EXPECT_EQ(Resolve({}, env).sourceOf(Setting::Workspace), std::nullopt);
}

// A line counts as present when it equals the entry after surrounding blanks, tabs and a carriage
// return are dropped; a longer name such as .orvex.bak does not match. If the last line has no
// line feed, one is added first, so node_modules does not become node_modules.orvex.
TEST_F(SaveTest, GitignoreGainsTheLineOnlyWhenMissing) {
  struct Case {
    const char* name;
    std::optional<std::string> before;  // nullopt: no .gitignore
    std::string after;
  };
  const Case cases[] = {
      {"missing file", std::nullopt, ".orvex\n"},
      {"empty file", "", ".orvex\n"},
      {"no trailing line feed", "node_modules", "node_modules\n.orvex\n"},
      {"trailing line feed", "node_modules\n", "node_modules\n.orvex\n"},
      {"present with spaces", "build/\n  .orvex \t\nnode_modules",
       "build/\n  .orvex \t\nnode_modules"},
      {"present with CRLF", "dist\r\n.orvex\r\n", "dist\r\n.orvex\r\n"},
      {"similar names are not it", ".orvex.bak\n", ".orvex.bak\n.orvex\n"},
  };
  const std::string path = work(".gitignore");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(path);
    if (c.before) writeFile(path, *c.before, 0640);

    addToGitignore(".orvex", env);

    EXPECT_EQ(readFile(path), c.after);
    // 0640 differs from the 0644 a new file gets, so a rewrite that lost the old mode would show.
    EXPECT_EQ(modeOf(path), c.before ? 0640u : 0644u);
  }
}

TEST_F(SaveTest, ALocalSaveNeverWritesThroughALink) {
  // A checkout may carry `.orvex` as a link to a tracked file; any JSON object reads as a
  // configuration, so only the save can tell.
  const std::string package = R"({"name": "app", "version": "1.0.0"})";
  writeFile(work("package.json"), package, 0644);
  struct Case {
    const char* name;
    std::string target;
  };
  for (const Case& c :
       {Case{"a file of the checkout", "package.json"},
        Case{"a file elsewhere", env.home + "/notes.json"}, Case{"nothing", "missing.json"}}) {
    SCOPED_TRACE(c.name);
    // Removes the link itself and not its target, so package.json stays in place for the next
    // case.
    fs::remove(work(".orvex"));
    fs::create_symlink(c.target, work(".orvex"));
    // Both kinds of update are tried because one with a key also tightens the mode, which must not
    // reach the target either.
    for (const Config& update : {Config{.Workspace = "team"}, Config{.APIKey = "orx_live_k"}}) {
      Status saved = SaveLocal(update, env);
      ASSERT_FALSE(saved);
      EXPECT_EQ(saved.error().message(),
                work(".orvex") + ": a symbolic link to " + c.target +
                    ", which saves do not write through; replace it with a file of its own");
    }
    EXPECT_EQ(readFile(work("package.json")), package);
    EXPECT_EQ(modeOf(work("package.json")), 0644u);
    // Two of the targets do not exist. Writing through such a link would create them, here or as
    // missing.json in the listing below, which also shows that a refused save adds no .gitignore.
    EXPECT_FALSE(fs::exists(env.home + "/notes.json"));
    EXPECT_EQ(entries(work()), (std::set<std::string>{".orvex", "package.json"}));
  }
  // Reading goes on as before: the user's own link to the user's own file counts.
  writeFile(work("settings.json"), R"({"project": "linked"})", 0600);
  fs::remove(work(".orvex"));
  fs::create_symlink("settings.json", work(".orvex"));
  Resolved r = Resolve({}, env);
  EXPECT_EQ(r.Project, "linked");
  // The target is reported as written in the link, not as a resolved absolute path.
  EXPECT_EQ(r.LocalLinkTarget, "settings.json");
}

// Unlike a link in place of the local file, a linked folder is followed on saving and reading,
// here with the link and the folder both made by the same user.
TEST_F(SaveTest, TheGlobalFolderMayBeALinkToAFolderOfTheUsers) {
  // Dotfiles kept in a repository of their own.
  const std::string dotfiles = env.home + "/dotfiles/orvex";
  fs::create_directories(dotfiles);
  fs::create_directories(env.home + "/.config");
  fs::create_symlink(dotfiles, env.home + "/.config/orvex");
  ASSERT_TRUE(SaveGlobal({.Workspace = "team"}, env));
  EXPECT_EQ(readFile(dotfiles + "/config"), "{\n  \"workspace\": \"team\"\n}\n");
  Resolved r = Resolve({}, env);
  EXPECT_EQ(r.Workspace, "team");
  EXPECT_TRUE(r.Warnings.empty());
}

// The second save must find the line added by the first, and must keep the workspace while adding
// the project.
TEST_F(SaveTest, SaveLocalTwiceAddsTheGitignoreLineOnce) {
  ASSERT_TRUE(SaveLocal({.Workspace = "a"}, env));
  ASSERT_TRUE(SaveLocal({.Project = "b"}, env));
  EXPECT_EQ(readFile(work(".gitignore")), ".orvex\n");
  EXPECT_EQ(readFile(work(".orvex")), "{\n  \"workspace\": \"a\",\n  \"project\": \"b\"\n}\n");
}

}  // namespace
}  // namespace orvex::config::testing
