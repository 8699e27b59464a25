// Resolution: the four sources and their order, the value rules of `set`, the upward search
// for the local file and the lenient reading of files.
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/config.h"
#include "config_fixture.h"

namespace orvex::config::testing {
namespace {

namespace fs = std::filesystem;
using Sources = std::map<Setting, Source>;
using S = Setting;

// Checks how configuration values are read, cleaned and merged. The fixture tests write JSON files
// into the throwaway directories, set variables on the fake environment and pass flag values
// through resolve, then compare the fields together with the map of sources. Files, variables and
// directories must be in place before resolve runs, because it works on the state of env at that
// moment. The plain tests call the setter, the source texts and the decoder directly, and the last
// one reads and briefly changes the real HOME of the process.
class ResolveTest : public ConfigTest {
 protected:
  std::string globalFile() const { return GlobalPath(env); }

  // The arguments are flag values, and an empty one acts like a flag that was not given. All six
  // are strings, so the compiler cannot notice a swapped pair; callers must count positions.
  Resolved resolve(const std::string& apiKey = "", const std::string& workspace = "",
                   const std::string& project = "", const std::string& apiURL = "",
                   const std::string& oauthURL = "", const std::string& webURL = "") const {
    return Resolve({.APIKey = apiKey,
                    .Workspace = workspace,
                    .Project = project,
                    .APIURL = apiURL,
                    .OAuthURL = oauthURL,
                    .WebURL = webURL},
                   env);
  }
};

TEST_F(ResolveTest, GlobalPathIsUnderTheHomeDirectory) {
  EXPECT_EQ(GlobalPath(env), env.home + "/.config/orvex/config");
  // An empty home must give an empty path. Simply joining the parts would produce
  // "/.config/orvex/config", a real location at the root of the file system.
  env.home.clear();
  EXPECT_EQ(GlobalPath(env), "");
  EXPECT_TRUE(resolve().Sources.empty());
}

TEST_F(ResolveTest, LaterSourceWinsAndBlankValuesLeaveTheEarlierOne) {
  struct Case {
    const char* name;
    const char* global;  // workspace in the global file ("" for no file)
    const char* local;   // workspace in ./.orvex ("" for no file)
    const char* env;     // ORVEX_WORKSPACE
    const char* flag;    // --workspace
    const char* want;
    // Empty when the key must have no entry in Sources at all, which differs from an entry with an
    // empty value.
    std::optional<Source> wantSource;
  };
  const Case cases[] = {
      {"global only", "team-a", "", "", "", "team-a", Source::Global},
      {"local over global", "team-a", "team-l", "", "", "team-l", Source::Local},
      {"env over files", "team-a", "team-l", "team-b", "", "team-b", Source::Env},
      {"flag over env", "team-a", "team-l", "team-b", "team-c", "team-c", Source::Flag},
      {"blank local keeps global", "team-a", "  ", "", "", "team-a", Source::Global},
      {"blank env keeps local", "team-a", "team-l", " \t ", "", "team-l", Source::Local},
      {"blank flag keeps env", "team-a", "", "team-b", "   ", "team-b", Source::Env},
      {"values are trimmed", "", "", "  team-b\n", "", "team-b", Source::Env},
      {"no source at all", "", "", "", "", "", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the files of the previous row; otherwise "values are trimmed", which expects no
    // files, would still find an earlier one. Removing a file that does not exist is not an error
    // here.
    std::filesystem::remove(globalFile());
    std::filesystem::remove(work(".orvex"));
    // The first character decides whether the file is written. "" therefore means no file, while "
    // " writes a file with a blank workspace, which is what the "blank local" row needs.
    if (*c.global) writeFile(globalFile(), std::string(R"({"workspace": ")") + c.global + "\"}");
    if (*c.local) writeFile(work(".orvex"), std::string(R"({"workspace": ")") + c.local + "\"}");
    // Replaces the whole map, so nothing survives from the row before. The variable is present
    // even when empty, and an empty one must count as not set.
    env.vars = {{"ORVEX_WORKSPACE", c.env}};

    Resolved r = resolve("", c.flag);

    EXPECT_EQ(r.Workspace, c.want);
    if (c.wantSource) {
      // Comparing the complete map also proves that no other key gained a source.
      EXPECT_EQ(r.Sources, (Sources{{S::Workspace, *c.wantSource}}));
    } else {
      EXPECT_TRUE(r.Sources.empty());
    }
  }
}

// The global file fills all six keys, and the higher sources each replace some of them: the local
// file one, the environment two and the flags two. Only the workspace stays with the global file.
TEST_F(ResolveTest, EachKeyRecordsItsOwnSource) {
  writeFile(globalFile(), R"({"api_key": "key-g", "workspace": "ws-g", "project": "p-g",
    "api_url": "https://g.example/graphql", "oauth_url": "https://auth.g.example",
    "web_url": "https://app.g.example"})");
  writeFile(work(".orvex"), R"({"project": "p-local", "unknown_key": 1})");
  env.vars = {{"ORVEX_API_URL", "https://env.example/graphql/"},
              {"ORVEX_WEB_URL", "https://web.env.example/"}};

  // The "/" stands in the fifth position, the OAuth URL.
  Resolved r = resolve("key-flag", "", "", "", "/");

  EXPECT_EQ(r.APIKey, "key-flag");
  EXPECT_EQ(r.Workspace, "ws-g");
  EXPECT_EQ(r.Project, "p-local");
  EXPECT_EQ(r.APIURL, "https://env.example/graphql/");  // keeps its slash
  EXPECT_EQ(r.OAuthURL, "");                            // "/" overrides with empty
  EXPECT_EQ(r.WebURL, "https://web.env.example");
  // The OAuth URL is listed with the flag as its source although its value is empty: a deliberate
  // override leaves a trace, unlike a blank value.
  EXPECT_EQ(r.Sources, (Sources{{S::APIKey, Source::Flag},
                                {S::Workspace, Source::Global},
                                {S::Project, Source::Local},
                                {S::APIURL, Source::Env},
                                {S::OAuthURL, Source::Flag},
                                {S::WebURL, Source::Env}}));
}

// ORVEX_MCP_URL counts only while ORVEX_OAUTH_URL is empty. The second row sets both and must get
// the first, and the value of either variable loses its trailing slash.
TEST_F(ResolveTest, OAuthURLFallsBackToTheSecondVariable) {
  struct Case {
    const char* oauth;
    const char* mcp;
    const char* want;
  };
  const Case cases[] = {
      {"", "https://mcp.example/", "https://mcp.example"},
      {"https://oauth.example", "https://mcp.example", "https://oauth.example"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.oauth) + " | " + c.mcp);
    env.vars = {{"ORVEX_OAUTH_URL", c.oauth}, {"ORVEX_MCP_URL", c.mcp}};
    Resolved r = resolve();
    EXPECT_EQ(r.OAuthURL, c.want);
    // Both variables report the environment as source, so the result does not tell which one was
    // used. An empty expected value means that no source was recorded.
    EXPECT_EQ(r.sourceOf(S::OAuthURL), *c.want ? std::optional(Source::Env) : std::nullopt);
  }
}

// The results fix the order of steps: trim, stop if nothing is left, then strip slashes. " // "
// trims to "//", which is not blank, so it replaces the old value and then shrinks to "". "\t \n"
// trims to nothing, so "old" and its source stay.
TEST(SetTest, TrimsAndStripsSlashesByKey) {
  struct Case {
    Setting setting;
    const char* value;
    const char* want;   // the field after set, starting from "old"
    Source wantSource;  // the source after set, starting from Global
  };
  // Slashes are stripped from the OAuth and web URLs, all of them and not just one, but the API
  // URL keeps its own. The project row has a two-byte space in front and a three-byte one behind,
  // so trimming cannot work on ASCII alone.
  const Case cases[] = {
      {S::APIURL, " https://a.example/graphql/ ", "https://a.example/graphql/", Source::Flag},
      {S::OAuthURL, " https://o.example/// ", "https://o.example", Source::Flag},
      {S::WebURL, "https://w.example/", "https://w.example", Source::Flag},
      {S::OAuthURL, "/", "", Source::Flag},
      {S::WebURL, " // ", "", Source::Flag},
      {S::Workspace, "  team  ", "team", Source::Flag},
      {S::Project, "\xC2\xA0p1\xE3\x80\x80", "p1", Source::Flag},  // Unicode spaces
      {S::APIKey, "\t \n", "old", Source::Global},
      {S::OAuthURL, "", "old", Source::Global},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(keyOf(c.setting)) + "=" + c.value);
    // A new object for each row, so that the source map compared below can hold just the key under
    // test.
    Resolved r;
    set(r, c.setting, "old", Source::Global);
    set(r, c.setting, c.value, Source::Flag);
    // Copies the fields, so it must be built after both calls to set. It lets one expression find
    // the field for whichever key the row names.
    std::map<Setting, std::string> fields = {{S::APIKey, r.APIKey},     {S::Workspace, r.Workspace},
                                             {S::Project, r.Project},   {S::APIURL, r.APIURL},
                                             {S::OAuthURL, r.OAuthURL}, {S::WebURL, r.WebURL}};
    EXPECT_EQ(fields.at(c.setting), c.want);
    EXPECT_EQ(r.Sources, (Sources{{c.setting, c.wantSource}}));
  }
}

// Each source's texts: the JSON tag, the label beside a value and the name in messages.
TEST(SourceTextTest, EachSourceHasItsTagLabelAndName) {
  struct Case {
    Source source;
    const char* tag;
    const char* label;
    const char* name;
  };
  const Case cases[] = {
      {Source::Global, "global", "~/.config/orvex/config", "the global file"},
      {Source::Local, "local", ".orvex", "the local file"},
      {Source::Env, "env", "env", "the environment"},
      {Source::Flag, "flag", "flag", "a flag"},
      {Source::Login, "login", "login", "this login"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    EXPECT_EQ(sourceTag(c.source), c.tag);
    EXPECT_EQ(sourceLabel(c.source), c.label);
    EXPECT_EQ(sourceName(c.source), c.name);
  }
  // Comparing the whole list pins both the spelling of the keys and the order of kSettings.
  std::vector<std::string_view> keys;
  for (Setting setting : kSettings) keys.push_back(keyOf(setting));
  EXPECT_EQ(keys, (std::vector<std::string_view>{"api_key", "workspace", "project", "api_url",
                                                 "oauth_url", "web_url"}));
}

TEST_F(ResolveTest, LocalFileIsFoundWalkingUpPastDirectoriesNamedOrvex) {
  // Kept as an absolute path now, because work() builds on env.cwd, which moves further down.
  const std::string top = work(".orvex");
  writeFile(top, R"({"project": "from-top"})");
  std::filesystem::create_directories(work("a/.orvex"));
  std::filesystem::create_directories(work("a/b/c/.orvex"));
  // The search starts in a/b/c and skips the directory named .orvex there, finds nothing in b,
  // skips another such directory in a, and reaches the file at the top.
  env.cwd = work("a/b/c");

  EXPECT_EQ(localPath(env), top);
  Resolved r = resolve();
  EXPECT_EQ(r.Project, "from-top");
  EXPECT_EQ(r.Sources, (Sources{{S::Project, Source::Local}}));
}

TEST_F(ResolveTest, NoWorkingDirectoryMeansNoLocalFile) {
  writeFile(work(".orvex"), R"({"project": "p"})");
  // Cleared after the file is written, since work() needs the directory. With no starting point
  // the search must give up and not try a relative path.
  env.cwd.clear();
  EXPECT_EQ(localPath(env), std::nullopt);
  EXPECT_TRUE(resolve().Sources.empty());
}

TEST_F(ResolveTest, FirstLocalFileFoundWinsEvenWhenItCannotBeDecodedAndSaysWhy) {
  writeFile(globalFile(), R"({"workspace": "ws-g"})");
  // A valid file one level up serves as bait: if the search went on after a broken file, the
  // project would come out as "higher-up".
  writeFile(work(".orvex"), R"({"project": "higher-up"})");
  const std::string sub = work("sub");
  const std::string nearest = sub + "/.orvex";
  env.cwd = sub;
  struct Case {
    std::string content;
    std::string reason;  // after "not a valid configuration: "
  };
  // Byte positions count from 1. In "{oops" the parser stops at the "o", byte 2. In "{} trailing"
  // it takes the "t" and "r" for the start of true and stops at the "a", byte 6. The row with two
  // wrong values expects a single reason, the one for workspace. \xE9 begins a longer UTF-8
  // sequence that never follows.
  const Case cases[] = {
      {"{oops", "not valid JSON (at byte 2)"},
      {"", "not valid JSON (at byte 1)"},
      {"{} trailing", "not valid JSON (at byte 6)"},
      {"[]", "not a JSON object"},
      {R"({"project": 5})", "\"project\" holds a number, not a string"},
      {R"({"workspace": true, "project": []})", "\"workspace\" holds a boolean, not a string"},
      {"{\"workspace\": \"caf\xE9\"}", "invalid UTF-8"},
      {"{\"workspace\": \"\xED\xA0\x80\"}", "invalid UTF-8"},  // a surrogate
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    writeFile(nearest, c.content);

    EXPECT_EQ(localPath(env), nearest);
    Resolved r = resolve();
    EXPECT_EQ(r.Project, "");  // the file higher up is not consulted
    // The workspace from the global file survives, so a broken local file costs only its own
    // values.
    EXPECT_EQ(r.Sources, (Sources{{S::Workspace, Source::Global}}));
    EXPECT_EQ(r.Warnings, std::vector<std::string>{"ignored " + nearest +
                                                   ": not a valid configuration: " + c.reason});
  }

  // A broken global file is reported the same way; a missing one says nothing.
  writeFile(globalFile(), R"({"workspace": 5})");
  // With the broken file gone, the search reaches the valid one higher up. That one causes no
  // warning, so the global file's is the only one left.
  fs::remove(nearest);
  EXPECT_EQ(resolve().Warnings,
            std::vector<std::string>{"ignored " + globalFile() +
                                     ": not a valid configuration: \"workspace\" holds a number, "
                                     "not a string"});
  fs::remove(globalFile());
  EXPECT_TRUE(resolve().Warnings.empty());
}

TEST_F(ResolveTest, LoadFileIgnoresUnknownKeysAndNulls) {
  const std::string path = work("file.json");
  writeFile(path, R"({"web_url": "https://w", "workspace": null, "later": {"x": [1]},
    "api_key": "k\u003c"})");
  // The fields not named here are empty, so the comparison also shows that the null workspace was
  // treated like a missing one.
  EXPECT_EQ(loadFile(path), (Config{.APIKey = "k<", .WebURL = "https://w"}));
  EXPECT_EQ(loadFile(work("missing.json")), std::nullopt);
  EXPECT_EQ(loadFile(work()), std::nullopt);  // a directory
  EXPECT_EQ(loadFile(""), std::nullopt);
}

TEST(DecodeConfigTest, OnlyAnObjectWithStringOrNullKnownKeysDecodes) {
  EXPECT_EQ(decodeConfig(R"({"project": "p", "api_url": null, "extra": 1})").value(),
            (Config{.Project = "p"}));
  EXPECT_EQ(decodeConfig("{}").value(), Config{});
  // The length 3 is needed because a string built from the literal alone would end at the zero
  // byte. It proves that the decoder keeps what follows such a byte.
  EXPECT_EQ(decodeConfig(R"({"api_key": "a\u0000b"})").value(),
            (Config{.APIKey = std::string("a\0b", 3)}));
  // Blank text, other JSON types, cut-off or trailing text, wrong value types and bad UTF-8 all
  // fail. A document that is just null fails too, although null is accepted as the value of a
  // known key.
  for (const char* text : {
           "", "   ", "[]", "\"text\"", "null", "{", R"({"workspace": "w"} x)",
           R"({"workspace": 1})", R"({"oauth_url": ["x"]})", R"({"web_url": {}})",
           "{\"project\": \"\xff\"}",  // not UTF-8
       }) {
    EXPECT_FALSE(decodeConfig(text)) << text;
  }
}

TEST(SystemEnvironmentTest, ReadsTheProcessEnvironment) {
  const Environment& real = systemEnvironment();
  EXPECT_EQ(real.workingDir(), std::filesystem::current_path().string());
  if (const char* home = std::getenv("HOME"); home && *home) {
    EXPECT_EQ(real.homeDir(), home);
  }
  EXPECT_FALSE(real.homeDir().empty());
  // An unset variable reads as an empty string, so callers cannot tell it from one that is set but
  // empty.
  EXPECT_EQ(real.variable("ORVEX_SURELY_UNSET_VARIABLE_FOR_TESTS"), "");

  // Without HOME there is no home: no other guess (such as the password database's) is made.
  std::string saved = real.homeDir();
  // Unset and set to empty must behave alike. The change affects the whole process, so the saved
  // value is put back after the loop for tests that run later.
  for (bool unset : {true, false}) {
    unset ? ::unsetenv("HOME") : ::setenv("HOME", "", 1);
    EXPECT_EQ(real.homeDir(), "");
    EXPECT_EQ(GlobalPath(real), "");
  }
  ::setenv("HOME", saved.c_str(), 1);
}

}  // namespace
}  // namespace orvex::config::testing
