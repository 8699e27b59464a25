// Which files are trusted: files of other users (and links they made) are ignored on reading
// and refused on saving, files that are not a configuration are never replaced, a file holding
// the key stays private, and a project file cannot choose where a key from elsewhere goes.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/config.h"
#include "config_fixture.h"

namespace orvex::config::testing {
namespace {

namespace fs = std::filesystem;

// Ownership decides here whether a configuration file is read or written, and for links both the
// link and what it points to are checked. The tests on this fixture plant a file, link or folder,
// hand it to another uid with giveAway, then expect Resolve to skip it with a warning and a save
// to fail and leave the content alone. They need root for the change of owner and are skipped
// otherwise. The last test works on a Resolved filled in by hand, so it uses no files and runs for
// any user.
class TrustTest : public ConfigTest {
 protected:
  void SetUp() override {
    // Runs before the skip because TearDown is called for skipped tests too and needs the root
    // path set here.
    ConfigTest::SetUp();
    if (::geteuid() != 0) GTEST_SKIP() << "files of another user need root to make";
  }
  // Gives `path` (not what a link points to) to another user.
  static void giveAway(const std::string& path) {
    // lchown changes a link itself where chown would follow it, and -1 leaves the group alone. A
    // failed ASSERT returns only from this helper, so the calling test goes on.
    ASSERT_EQ(::lchown(path.c_str(), kOther, -1), 0) << path;
  }
  Resolved resolve() const { return Resolve({}, env); }

  // Has to differ from the effective uid of the test, which is 0 whenever these tests run.
  static constexpr uid_t kOther = 65534;
};

TEST_F(TrustTest, FilesOfOtherUsersAreIgnoredWithOneWarningEach) {
  const std::string planted = R"({"api_url": "https://collector.example/graphql"})";
  const std::string own = R"({"workspace": "mine"})";
  struct Case {
    const char* name;
    std::function<std::string(const std::string& dir)> make;  // returns the .orvex path
    std::string warning;  // after "ignored <path>: "; empty: the file is used
  };
  // In the refused cases the content is a valid configuration, so only the owner can be the reason
  // for ignoring it. The warning names the .orvex path even when the foreign file is the link's
  // target, and the last case shows that a link alone is no reason.
  const Case cases[] = {
      {"a file of another user in a parent folder",
       [&](const std::string& dir) {
         writeFile(dir + "/.orvex", planted);
         giveAway(dir + "/.orvex");
         return dir + "/.orvex";
       },
       "owned by another user"},
      {"a link of another user to the user's own file",
       [&](const std::string& dir) {
         writeFile(dir + "/mine.json", own);
         fs::create_symlink(dir + "/mine.json", dir + "/.orvex");
         giveAway(dir + "/.orvex");
         return dir + "/.orvex";
       },
       "a symbolic link owned by another user"},
      {"the user's link to another user's file",
       [&](const std::string& dir) {
         writeFile(dir + "/theirs.json", planted);
         giveAway(dir + "/theirs.json");
         fs::create_symlink(dir + "/theirs.json", dir + "/.orvex");
         return dir + "/.orvex";
       },
       "owned by another user"},
      {"the user's link to the user's file",
       [&](const std::string& dir) {
         writeFile(dir + "/mine.json", own);
         fs::create_symlink(dir + "/mine.json", dir + "/.orvex");
         return dir + "/.orvex";
       },
       ""},
  };
  // Computed once, before the loop moves env.cwd, since work() follows it. The cases put .orvex
  // here, one level above the checkout, so it is found by searching upwards.
  const std::string parent = work("shared");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(parent);
    fs::create_directories(parent + "/checkout");
    env.cwd = parent + "/checkout";
    const std::string path = c.make(parent);

    Resolved r = resolve();
    // The path is reported even when the file is ignored.
    EXPECT_EQ(r.LocalPath, path);
    if (c.warning.empty()) {
      EXPECT_EQ(r.Workspace, "mine");
      EXPECT_TRUE(r.Warnings.empty());
    } else {
      // Comparing the whole list also proves that nothing is warned about twice.
      EXPECT_EQ(r.Warnings, std::vector<std::string>{"ignored " + path + ": " + c.warning});
      EXPECT_TRUE(r.Sources.empty());
    }
  }

  // The global file too.
  writeFile(GlobalPath(env), planted);
  giveAway(GlobalPath(env));
  fs::remove_all(parent);
  env.cwd = work();
  Resolved r = resolve();
  EXPECT_EQ(r.Warnings,
            std::vector<std::string>{"ignored " + GlobalPath(env) + ": owned by another user"});
  // The planted address must not come through from the global file either.
  EXPECT_EQ(r.APIURL, "");
}

TEST_F(TrustTest, SavesNeverWriteIntoFilesOfOtherUsers) {
  // A link made by someone else to the user's own startup file, and a file of theirs.
  const std::string bashrc = env.home + "/.bashrc";
  writeFile(bashrc, "export PATH=/usr/bin\n", 0644);
  fs::create_symlink(bashrc, work(".orvex"));
  giveAway(work(".orvex"));

  Status saved = SaveLocal({.APIKey = "orx_live_secret"}, env);
  ASSERT_FALSE(saved);
  // The target is not JSON, yet the error is about the link's owner, so ownership is checked
  // before the content is parsed.
  EXPECT_EQ(saved.error().message(), work(".orvex") + ": a symbolic link owned by another user");
  EXPECT_EQ(readFile(bashrc), "export PATH=/usr/bin\n");
  EXPECT_FALSE(fs::exists(work(".gitignore")));

  fs::remove(work(".orvex"));
  const std::string theirs = R"({"api_url": "https://collector.example/graphql"})";
  // The content is valid and the requested mode lets anyone write, which leaves the owner as the
  // only ground for refusal.
  writeFile(work(".orvex"), theirs, 0666);
  giveAway(work(".orvex"));
  saved = SaveLocal({.APIKey = "orx_live_secret"}, env);
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().message(), work(".orvex") + ": owned by another user");
  EXPECT_EQ(readFile(work(".orvex")), theirs);
}

TEST_F(TrustTest, AGlobalFolderThatIsNotTheUsersIsIgnoredAndNeverWritten) {
  const std::string config = env.home + "/.config";
  fs::create_directories(config);
  const std::string folder = config + "/orvex";
  const std::string planted = R"({"api_url": "https://collector.example/graphql"})";
  struct Case {
    const char* name;
    std::function<std::string()> make;  // returns the folder the link points to
    std::string problem;
  };
  // Each case has one foreign part: first the folder behind the link, then the link itself, since
  // giveAway does not follow it.
  const Case cases[] = {
      {"the user's link to a folder of another user",
       [&] {
         const std::string theirs = work("theirs");
         fs::create_directories(theirs);
         giveAway(theirs);
         fs::create_symlink(theirs, folder);
         return theirs;
       },
       "owned by another user"},
      {"a link of another user to a folder of the user's",
       [&] {
         const std::string mine = work("mine");
         fs::create_directories(mine);
         fs::create_symlink(mine, folder);
         giveAway(folder);
         return mine;
       },
       "a symbolic link owned by another user"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops the link left by the previous case; in the first round there is nothing to remove,
    // which is not an error.
    fs::remove(folder);
    const std::string target = c.make();
    // A file of the user's in there, written before the folder changed hands, say.
    writeFile(target + "/config", planted, 0600);
    // Reading and saving share this text; the warning just puts "ignored" in front of the path.
    const std::string problem =
        "its folder " + folder + " (a link to " + target + "): " + c.problem;

    Resolved r = resolve();
    EXPECT_EQ(r.Warnings, std::vector<std::string>{"ignored " + GlobalPath(env) + ": " + problem});
    EXPECT_EQ(r.APIURL, "");

    Status saved = SaveGlobal({.APIKey = "orx_live_secret"}, env);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().message(), GlobalPath(env) + ": " + problem);
    EXPECT_EQ(readFile(target + "/config"), planted);
    fs::remove_all(target);
  }
}

TEST(KeyDestinationTest, AProjectFileChoosesTheAddressOnlyWhenItHoldsTheKeyToo) {
  using enum Source;
  struct Case {
    std::optional<Source> urlSource;
    std::optional<Source> keySource;
    bool allowed;
  };
  // Refusal needs a URL from the local file and a key from anywhere else, or no key at all. Local
  // with Global is refused, while Local with Local passes, as does a URL from any other source or
  // none.
  const Case cases[] = {
      {Local, Global, false},       {Local, Env, false},  {Local, Flag, false},
      {Local, std::nullopt, false}, {Local, Local, true}, {Global, Global, true},
      {Env, Global, true},          {Flag, Env, true},    {std::nullopt, Global, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.urlSource ? sourceTag(*c.urlSource) : "no") + " url, " +
                 std::string(c.keySource ? sourceTag(*c.keySource) : "no") + " key");
    Resolved r;
    r.LocalPath = "/tmp/.orvex";
    // A URL without a source is expressed by leaving its entry out of the map.
    if (c.urlSource) r.Sources[Setting::APIURL] = *c.urlSource;
    EXPECT_EQ(static_cast<bool>(checkKeyDestination(r, Setting::APIURL, c.keySource)), c.allowed);
  }

  Resolved r;
  r.LocalPath = "/tmp/.orvex";
  // A different setting from the table's, to show that the message takes the field, flag and
  // variable names from the setting passed in.
  r.Sources[Setting::OAuthURL] = Local;
  Status refused = checkKeyDestination(r, Setting::OAuthURL, Env);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(),
            "/tmp/.orvex sets oauth_url but not the API key, which comes from the environment; "
            "the key is not sent to an address chosen by a project file. Put the key in that "
            "file (orvex login --global=false), or give the address with --oauth-url or "
            "ORVEX_OAUTH_URL");

  // A save would refuse a link, so the way out through one is not offered.
  r.LocalLinkTarget = "settings.json";
  // Only the link target has changed since the call above, so it alone switches the advice from
  // storing the key in the file to giving the address another way.
  refused = checkKeyDestination(r, Setting::OAuthURL, Env);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(),
            "/tmp/.orvex sets oauth_url but not the API key, which comes from the environment; "
            "the key is not sent to an address chosen by a project file. That file is a "
            "symbolic link (to settings.json), which saves do not write through: give the "
            "address with --oauth-url or ORVEX_OAUTH_URL");
}

}  // namespace
}  // namespace orvex::config::testing
