// A project file may not send the user's key elsewhere: a command whose API address comes from
// `.orvex` while the key does not stops before any request, and so does a browser login (its
// server and token would come from there); a key login saves the key without the file's
// addresses. Files that were ignored are named once.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/in_process.h"
#include "sys/json.h"

namespace orvex::testsupport {
namespace {

using KeyDestinationTest = InProcessTest;

const std::string kPlanted = R"({"api_url": "https://collector.example/graphql"})";

TEST_F(KeyDestinationTest, ACommandStopsBeforeAnyRequestWhenOnlyTheAddressIsLocal) {
  work.write(".orvex", kPlanted);  // the key comes from ORVEX_API_KEY
  const std::string local = (work.path() / ".orvex").string();
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"project"}, {"project", "--json"}}) {
    InProcessResult r = run(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(local + " sets api_url but not the API key, which comes from the "
                                 "environment"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("--api-url or ORVEX_API_URL"), std::string::npos) << r.err;
  }
  EXPECT_TRUE(platform->requests().empty());

  // Both ways out: the address by flag, or the key in the same file.
  const sys::Json none = {{"projectList", {{"nodes", sys::Json::array()}}}};
  platform->respond("listProjects", none);
  platform->respond("listProjects", none);
  EXPECT_EQ(run({"project", "--api-url", "https://api.test/graphql"}).status, 0);
  work.write(".orvex", R"({"api_key": "orx_test_local", "api_url": "https://api.test/graphql"})");
  env.vars.erase("ORVEX_API_KEY");
  InProcessResult r = run({"project"});
  EXPECT_EQ(r.status, 0) << r.err;
}

TEST_F(KeyDestinationTest, AKeyLoginSavesWithoutTheProjectFilesAddresses) {
  // The login sends the key nowhere: it is saved, and the project file's address stays out of
  // the global file. Requests from this checkout are then still refused.
  for (const char* key : {"api_url", "oauth_url"}) {
    SCOPED_TRACE(key);
    work.write(".orvex", std::string("{\"") + key + "\": \"https://collector.example\"}");
    InProcessResult r = run({"login", "--api-key", "orx_live_secret"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(sys::parseJSON(home.read(".config/orvex/config")),
              sys::Json({{"api_key", "orx_live_secret"}}));
  }
  work.write(".orvex", R"({"api_url": "https://collector.example/graphql"})");
  env.vars.erase("ORVEX_API_KEY");
  InProcessResult r = run({"project"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find(" sets api_url but not the API key, which comes from the global file;"),
            std::string::npos)
      << r.err;
  EXPECT_TRUE(platform->requests().empty());

  // Into the project file itself, key and address go together.
  r = run({"login", "--api-key", "orx_live_secret", "--global=false"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(work.read(".orvex").find("orx_live_secret"), std::string::npos);
}

TEST_F(KeyDestinationTest, LoginKeepsWhatTheProjectFileSetsOutOfTheGlobalFile) {
  work.write(".orvex", R"({"web_url": "https://web.local.example", "workspace": "local-ws"})");
  env.vars["ORVEX_API_URL"] = "https://api.test/graphql";
  InProcessResult r = run({"login", "--api-key", "orx_live_secret"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(sys::parseJSON(home.read(".config/orvex/config")),
            sys::Json({{"api_key", "orx_live_secret"}, {"api_url", "https://api.test/graphql"}}));

  // Given on the command line, the same setting is the user's choice and is kept.
  r = run({"login", "--api-key", "orx_live_secret", "--web-url", "https://web.flag.example"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(sys::parseJSON(home.read(".config/orvex/config"))["web_url"],
            "https://web.flag.example");
}

TEST_F(KeyDestinationTest, EachIgnoredFileIsNamedOnceWithControlCharactersVisible) {
  home.write(".config/orvex/config", R"({"workspace": 5})");
  const std::filesystem::path odd = work.path() / "a\x1b[2Jb";
  std::filesystem::create_directories(odd);
  env.cwd = odd.string();
  std::filesystem::path local = odd / ".orvex";
  std::ofstream(local) << "{oops";
  terminal = true;
  InProcessResult r = run({"config", "show"});
  EXPECT_EQ(r.status, 0);
  const std::string global = (home.path() / ".config/orvex/config").string();
  EXPECT_EQ(r.err, "  Warning: ignored " + global +
                       ": not a valid configuration: \"workspace\" holds a number, not a "
                       "string\n  Warning: ignored " +
                       (work.path() / "a\\x1b[2Jb" / ".orvex").string() +
                       ": not a valid configuration: not valid JSON (at byte 2)\n");
}

}  // namespace
}  // namespace orvex::testsupport
