// The secret commands against the emulator: the request bodies byte for byte, the variables
// as the platform then holds them, and no value in any failure.
#include <string>

#include <gtest/gtest.h>

#include "sdk/operations.h"
#include "support/emulator.h"
#include "support/process.h"

namespace orvex::testsupport {
namespace {

class SecretsTest : public EmulatorTest {
 protected:
  // The request body the client sends for `operation` with these variables (as JSON text).
  static std::string body(const std::string& operation, const std::string& variables) {
    for (const sdk::OperationDocument& op : sdk::operationDocuments()) {
      if (op.name == operation)
        return "{\"query\":" + sys::encodeJSON(sys::Json(op.document)) +
               ",\"variables\":" + variables + ",\"operationName\":\"" + operation + "\"}";
    }
    throw std::runtime_error("no operation " + operation);
  }
  std::string lastBody(const std::string& operation) const {
    sys::Json sent = emulator().requests(operation);
    return sent.empty() ? "" : sent.back()["body"].get<std::string>();
  }
  std::string listed() const {
    return runOrvex({"secret", "list", "api", "-w", "demo", "--project", "backend"}).out;
  }
};

TEST_F(SecretsTest, SetMergesAndSendsExactlyThePairsGiven) {
  ProcessResult r = runOrvex({"secret", "set", "api", "-w", "demo", "--project", "backend", "A==1",
                              "LOG_LEVEL=debug", "URL=https://x.test/?a=1&b=<2>", "EMPTY="});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "\n  ✓ Set 4 variable(s) on api\n\n");
  EXPECT_EQ(lastBody("setSecrets"),
            body("setSecrets",
                 R"({"input":{"name":"api","project":"backend","workspaceSlug":"demo","envVars":[)"
                 R"({"key":"A","value":"=1"},{"key":"LOG_LEVEL","value":"debug"},)"
                 R"({"key":"URL","value":"https://x.test/?a=1\u0026b=\u003c2\u003e"},)"
                 R"({"key":"EMPTY","value":""}]}})"));
  EXPECT_EQ(listed(),
            "\n  NODE_ENV=production\n  LOG_LEVEL=debug\n"
            "  DATABASE_URL=postgres://app:s3cr3t@maindb.backend.internal:5432/app\n"
            "  A==1\n  URL=https://x.test/?a=1&b=<2>\n  EMPTY=\n  6 variables\n\n");
}

TEST_F(SecretsTest, ImportFromStandardInputWithReplace) {
  ProcessResult r =
      runOrvex({"secrets", "import", "api", "-w", "demo", "--project", "backend", "--replace"}, {},
               "# from the vault\nTOKEN=\"t0k3n value\"\n\nPORT=8080\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "\n  ✓ Imported 2 variable(s) into api\n\n");
  EXPECT_EQ(lastBody("setSecrets"),
            body("setSecrets",
                 R"({"input":{"name":"api","project":"backend","workspaceSlug":"demo","envVars":[)"
                 R"({"key":"TOKEN","value":"t0k3n value"},{"key":"PORT","value":"8080"}],)"
                 R"("replace":true}})"));
  EXPECT_EQ(listed(), "\n  TOKEN=t0k3n value\n  PORT=8080\n  2 variables\n\n");

  // Without --replace the request has no replace field at all.
  workdir_.write(".env", "PORT=9090\n");
  r = runOrvex({"env", "import", "api", "-w", "demo", "--file", ".env", "--json"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "{\n  \"imported\": 1,\n  \"service\": \"api\"\n}\n");
  EXPECT_EQ(lastBody("setSecrets"),
            body("setSecrets", R"({"input":{"name":"api","workspaceSlug":"demo","envVars":[)"
                               R"({"key":"PORT","value":"9090"}]}})"));

  r = runOrvex({"secret", "import", "api", "-w", "demo"}, {}, "# nothing\n");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "  ▸ workspace=demo  (workspace flag)\n  ✕ No variables found in input\n");
  EXPECT_EQ(emulator().requests("setSecrets").size(), 2u);
}

TEST_F(SecretsTest, DeleteAndUnset) {
  ProcessResult r = runOrvex({"secret", "delete", "api", "-w", "demo", "NODE_ENV", "NODE_ENV"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "\n  ✓ Removed 2 variable(s) from api\n\n");
  EXPECT_EQ(
      lastBody("deleteSecrets"),
      body("deleteSecrets",
           R"({"input":{"name":"api","workspaceSlug":"demo","keys":["NODE_ENV","NODE_ENV"]}})"));

  r = runOrvex({"--json", "secret", "unset", "api", "LOG_LEVEL", "-w", "demo"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "{\n  \"removed\": \"LOG_LEVEL\",\n  \"service\": \"api\"\n}\n");
  EXPECT_EQ(listed(),
            "\n  DATABASE_URL=postgres://app:s3cr3t@maindb.backend.internal:5432/app\n"
            "  1 variable\n\n");

  r = runOrvex({"secret", "unset", "nope", "A", "-w", "demo"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("nope"), std::string::npos) << r.err;
}

// A platform answer that echoes the request (here a proxy's 400 page and a GraphQL error)
// does not carry the value to the screen, in either output form.
TEST_F(SecretsTest, NoValueInAnyFailure) {
  const std::string secret = "sk_live_\"51Hx\"&Yz";
  emulator().injectFault({{"operation", "setSecrets"},
                          {"status", 400},
                          {"body", "<p>Bad request: TOKEN=" + secret + "</p>"},
                          {"contentType", "text/html"},
                          {"times", 1}});
  emulator().injectFault(
      {{"operation", "setSecrets"},
       {"errors",
        {{{"message", "rejected {\"value\":" + sys::encodeJSON(sys::Json(secret)) + "}"}}}},
       {"times", 1}});
  for (bool json : {false, true}) {
    SCOPED_TRACE(json ? "json" : "human");
    std::vector<std::string> args = {"secret", "set", "api", "-w", "demo", "TOKEN=" + secret};
    if (json) args.push_back("--json");
    ProcessResult r = runOrvex(args);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.find("51Hx"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("***"), std::string::npos) << r.err;
  }
  EXPECT_EQ(emulator().requests("setSecrets").size(), 2u);
}

}  // namespace
}  // namespace orvex::testsupport
