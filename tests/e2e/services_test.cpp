// `orvex service` against the emulator: the listing of the configured scope, and the listing
// across every workspace, which makes its requests one after the other on one connection.
#include <string>

#include <gtest/gtest.h>

#include "support/emulator.h"
#include "support/process.h"

namespace orvex::testsupport {
namespace {

using ServicesTest = EmulatorTest;

// A user with `count` workspaces, each with one project holding one service.
sys::Json manyWorkspaces(int count) {
  sys::Json workspaces = sys::Json::array();
  for (int i = 0; i < count; ++i) {
    std::string n = std::to_string(i);
    workspaces.push_back(
        {{"slug", "ws" + n},
         {"name", "WS " + n},
         {"members", {{{"user", "u1"}, {"role", "owner"}}}},
         {"projects",
          {{{"slug", "p" + n},
            {"name", "P " + n},
            {"default", true},
            {"services", {{{"name", "svc" + n}, {"source", "image"}, {"image", "nginx"}}}}}}}});
  }
  return {{"users",
           {{{"id", "u1"},
             {"username", "u"},
             {"email", "u@x.test"},
             {"apiKeys", {"orx_test_many"}},
             {"defaultWorkspace", "ws0"}}}},
          {"workspaces", workspaces}};
}

TEST_F(ServicesTest, ListsTheConfiguredScope) {
  // Nothing configured: the user's default workspace, every project.
  ProcessResult r = runOrvex({"service"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "  ▸ workspace=default\n");
  for (const char* row : {"│ api     │ backend   │ ● active  │ https://api-demo.orvex.app   │",
                          "│ web     │ frontend  │ ● active  │ https://www.example.com      │",
                          "│ worker  │ backend   │ ● active  │ —                            │"})
    EXPECT_NE(r.out.find(row), std::string::npos) << row << "\n" << r.out;
  EXPECT_NE(r.out.find("  5 services\n\n  orvex service <name>"), std::string::npos) << r.out;
  EXPECT_EQ(emulator().requests("listServices")[0]["variables"],
            sys::Json::parse(R"({"ws": null, "proj": null})"));

  r = runOrvex({"services", "--json", "-w", "demo", "--project", "frontend"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  sys::Json list = sys::Json::parse(r.out);
  ASSERT_EQ(list.size(), 1u) << r.out;
  EXPECT_EQ(list[0]["name"], "web");
  EXPECT_EQ(list[0]["customDomain"], "www.example.com");

  r = runOrvex({"service", "-w", "nope"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("configured workspace \"nope\" is not usable"), std::string::npos) << r.err;
}

// The context check goes out alongside the listing's own request. When it fails, its message
// is all that shows, even when the listing failed first and the check's answer came late.
TEST_F(ServicesTest, AFailedContextCheckIsAllThatShowsWhileTheListingWasInFlight) {
  emulator().injectFault({{"operation", "listProjects"}, {"latencyMs", 400}});
  emulator().injectFault({{"operation", "listServices"}, {"errors", {{{"message", "boom"}}}}});
  ProcessResult r = runOrvex({"service", "-w", "demo", "--project", "nope"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err.find("boom"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.rfind("  ▸ workspace=demo  project=nope  (workspace flag, project flag)\n"
                        "  ✕ configured project \"nope\" was not found in workspace \"demo\"",
                        0),
            0u)
      << r.err;
  EXPECT_EQ(emulator().requests("listServices").size(), 1u);
  EXPECT_EQ(emulator().requests("listProjects").size(), 1u);
}

// N workspaces cost 1 + 2N requests, all on one kept-alive connection (and one TLS handshake
// over HTTPS): none is made at the same time as another.
TEST_F(ServicesTest, AllWorkspacesShareOneConnection) {
  constexpr int kWorkspaces = 30;
  emulator().reset(manyWorkspaces(kWorkspaces));
  ProcessResult r = runOrvex({"service", "--all", "--json"}, {{"ORVEX_API_KEY", "orx_test_many"}});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  sys::Json rows = sys::Json::parse(r.out);
  ASSERT_EQ(rows.size(), static_cast<size_t>(kWorkspaces));
  EXPECT_EQ(rows[29], sys::Json::parse(R"({"name": "svc29", "workspace": "ws29", "project": "p29",
      "status": "active", "url": "https://svc29-ws29.orvex.app", "memory": "256Mi", "vcpus": "0.25"})"));
  sys::Json counters = emulator().counters();
  EXPECT_EQ(counters["graphql"], 1 + 2 * kWorkspaces);
  EXPECT_EQ(counters["connections"], 1);

  TempDir dir;
  TestCerts certs = makeTestCerts(dir.path());
  EmulatorOptions options;
  options.tlsCert = certs.serverCert;
  options.tlsKey = certs.serverKey;
  options.caFile = certs.ca;
  Emulator tls(options);
  tls.reset(manyWorkspaces(kWorkspaces));
  Env env = home_.env();
  env["ORVEX_API_URL"] = tls.graphqlUrl();
  env["ORVEX_API_KEY"] = "orx_test_many";
  env["SSL_CERT_FILE"] = certs.ca;
  env["SSL_CERT_DIR"] = "";
  env["CURL_CA_BUNDLE"] = "";
  ProcessResult secure = runProcess(orvexCommand({"service", "--all"}, env));
  ASSERT_EQ(secure.exitCode, 0) << secure.err;
  EXPECT_NE(secure.out.find("  30 services\n"), std::string::npos) << secure.out;
  counters = tls.counters();
  EXPECT_EQ(counters["graphql"], 1 + 2 * kWorkspaces);
  EXPECT_EQ(counters["connections"], 1);
  EXPECT_EQ(counters["tlsHandshakes"], 1);
}

// A name that would reorder the line or start a line of its own is shown escaped on a
// terminal, and passed on as it is through a pipe.
TEST_F(ServicesTest, ANameCannotReorderOrBreakATableOnATerminal) {
  sys::Json seed = manyWorkspaces(1);
  seed["workspaces"][0]["projects"][0]["name"] = "P\n  ✓ Deployed \u202Eexe.txt";
  emulator().reset(seed);
  Env env = orvexEnv();
  env["ORVEX_API_KEY"] = "orx_test_many";
  ProcessOptions options = orvexCommand({"project"}, env);
  options.cwd = workdir_.str();
  PtyProcess pty(options, 24, 160);
  ASSERT_EQ(pty.wait(), 0) << pty.plainOutput();
  EXPECT_NE(pty.plainOutput().find("│ P\\n  ✓ Deployed \\u202eexe.txt  │ p0    │"),
            std::string::npos)
      << pty.plainOutput();
  EXPECT_EQ(pty.output().find("\u202E"), std::string::npos);

  ProcessResult piped = runOrvex({"project"}, {{"ORVEX_API_KEY", "orx_test_many"}});
  ASSERT_EQ(piped.exitCode, 0) << piped.err;
  EXPECT_EQ(piped.out.find("P\\n"), std::string::npos) << piped.out;
  EXPECT_NE(piped.out.find("\u202Eexe.txt"), std::string::npos) << piped.out;
}

// An answer of a third of a million empty records, 1 MB that would take about 290 MB as
// records, fails in one line before they are made; a number too large for any type under a key
// no record names is passed over, on the fast path and on the generic one alike.
TEST_F(ServicesTest, AnAnswerIsHeldToItsSizeAndWhatNoRecordNamesIsIgnored) {
  std::string empties;
  for (int i = 0; i < 330'000; ++i) empties += i == 0 ? "{}" : ",{}";
  emulator().injectFault({{"operation", "listServices"},
                          {"status", 200},
                          {"body", R"({"data":{"serviceList":{"nodes":[)" + empties + "]}}}"}});
  const std::string line =
      "decoding response: the listServices answer (990.0 kB) would take more than 24.2 MB to "
      "hold";
  ProcessResult r = runOrvex({"service"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "  ▸ workspace=default\n  ✕ " + line + "\n");
  EXPECT_EQ(r.out, "");
  r = runOrvex({"service", "--json"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "{\"error\":\"" + line + "\"}\n");

  const std::string huge(10'000, '9');
  for (const std::string& envelope : {std::string(), std::string(R"("extensions":{"a":1},)")}) {
    emulator().clearFaults();
    emulator().injectFault(
        {{"operation", "listServices"},
         {"status", 200},
         {"body", "{" + envelope + R"("data":{"serviceList":{"nodes":[{"name":"api","x":)" + huge +
                      R"(,"status":"active"}]}},"y":-)" + huge + "}"}});
    r = runOrvex({"service"});
    ASSERT_EQ(r.exitCode, 0) << r.err.substr(0, 300);
    EXPECT_NE(r.out.find("│ api "), std::string::npos) << r.out;
  }
}

}  // namespace
}  // namespace orvex::testsupport
