// `config set` and `config show` run in-process: the files they write, the lines they print,
// and that neither makes a request or prints the hint line.
#include <gtest/gtest.h>

#include "support/in_process.h"

namespace orvex::testsupport {
namespace {

using ConfigCommandsTest = InProcessTest;

// Runs the config commands on a temporary home and working folder and compares the files and the
// printed lines with exact text. The set cases share one loop that deletes both config files
// before each run, so that a case sees only its own result. The failure test provokes a missing
// value, a save that cannot work and an extra argument. The show test spreads values over files,
// environment and flags to see which source wins and is named.
TEST_F(ConfigCommandsTest, SetWritesTheChosenFileAndNamesIt) {
  struct Case {
    const char* label;
    std::vector<std::string> args;
    std::string out;
    std::string global;  // the global file afterwards ("" when absent)
    std::string local;   // .orvex afterwards
  };
  const std::string g = "~/.config/orvex/config";
  const Case cases[] = {
      {"workspace only",
       {"config", "set", "--workspace", "team-a"},
       "  ✓ Set workspace=team-a in " + g + "\n",
       "{\n  \"workspace\": \"team-a\"\n}\n",
       ""},
      {"every value in flag order",
       {"config", "set", "--web-url", "https://app.test/", "-p", "web", "-w", "t", "--api-url",
        " https://api.test/graphql/ ", "--oauth-url", "https://auth.test//"},
       "  ✓ Set workspace=t in " + g + "\n  ✓ Set project=web in " + g +
           "\n  ✓ Set api_url= https://api.test/graphql/  in " + g +
           "\n  ✓ Set oauth_url=https://auth.test// in " + g +
           "\n  ✓ Set web_url=https://app.test/ in " + g + "\n",
       "{\n  \"workspace\": \"t\",\n  \"project\": \"web\",\n  \"api_url\": "
       "\"https://api.test/graphql/\",\n  \"oauth_url\": \"https://auth.test\",\n  \"web_url\": "
       "\"https://app.test\"\n}\n",
       ""},
      {"--global=false is still global",
       {"config", "set", "--global=false", "-p", "web"},
       "  ✓ Set project=web in " + g + "\n",
       "{\n  \"project\": \"web\"\n}\n",
       ""},
      {"local",
       {"config", "set", "--local", "--project", "web"},
       "  ✓ Set project=web in .orvex\n",
       "",
       "{\n  \"project\": \"web\"\n}\n"},
      {"json prints nothing",
       {"config", "set", "-w", "x", "--json"},
       "",
       "{\n  \"workspace\": \"x\"\n}\n",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Without this, values from the previous case could still be in the file and mix with the new
    // ones.
    std::filesystem::remove_all(home.path() / ".config");
    std::filesystem::remove(work.path() / ".orvex");
    InProcessResult r = run(c.args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(home.exists(".config/orvex/config") ? home.read(".config/orvex/config") : "",
              c.global);
    EXPECT_EQ(work.exists(".orvex") ? work.read(".orvex") : "", c.local);
  }
  // The loop never deletes .gitignore, so this one check covers all the runs and expects the entry
  // exactly once.
  EXPECT_EQ(work.read(".gitignore"), ".orvex\n");
  EXPECT_TRUE(platform->requests().empty());
}

TEST_F(ConfigCommandsTest, SetFailures) {
  // --local chooses a file but is no value, so on its own it leaves nothing to set.
  InProcessResult r = run({"config", "set", "--local"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "  ✕ Provide at least one of --workspace, --project, --api-url, --oauth-url, or "
            "--web-url\n");

  // A plain file where the folder should be makes the save fail, and it must still be intact
  // afterwards.
  home.write(".config", "a file where a folder belongs");
  r = run({"config", "set", "-w", "x", "--json"});
  EXPECT_EQ(r.status, 1);
  // rfind from position 0 tests for a prefix. The rest of the message is left open.
  EXPECT_EQ(r.err.rfind("{\"error\":\"Failed to save: ", 0), 0u) << r.err;
  EXPECT_EQ(home.read(".config"), "a file where a folder belongs");

  r = run({"config", "set", "extra", "-w", "x"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("unknown command \"extra\" for \"orvex config set\""), std::string::npos);
}

TEST_F(ConfigCommandsTest, ShowNamesEachValuesSource) {
  home.write(".config/orvex/config",
             R"({"api_key": "orx_live_0123456789abcdef", "workspace": "a"})");
  work.write(".orvex", R"({"project": "web", "oauth_url": "https://auth.test/"})");
  // The fixture's environment supplies a key. With it gone, the key in the global file is the one
  // shown.
  env.vars.erase("ORVEX_API_KEY");
  // The global file says "a" for the same setting, so printing "b" shows that the environment
  // wins.
  env.vars["ORVEX_WORKSPACE"] = "b";
  InProcessResult r = run({"config", "show", "--api-url", "https://api.test/graphql", "--json"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // The key is cut to its first eight and last four characters. The OAuth URL loses its trailing
  // slash when read, a web URL that is not set gets no line, and --json does not change the
  // output.
  EXPECT_EQ(r.out,
            "\n"
            "  API Key         orx_live…cdef (~/.config/orvex/config)\n"
            "  Workspace       b (env)\n"
            "  Project         web (.orvex)\n"
            "  API URL         https://api.test/graphql (flag)\n"
            "  OAuth URL       https://auth.test (.orvex)\n"
            "\n");

  std::filesystem::remove(home.path() / ".config/orvex/config");
  r = run({"config", "show"});
  // A missing key keeps its line, with an empty source, whereas the API URL line disappears once
  // the flag is gone.
  EXPECT_EQ(r.out,
            "\n  API Key         (not set) ()\n  Workspace       b (env)\n"
            "  Project         web (.orvex)\n  OAuth URL       https://auth.test (.orvex)\n\n");
}

}  // namespace
}  // namespace orvex::testsupport
