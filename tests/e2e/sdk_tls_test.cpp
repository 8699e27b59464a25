// The curl transport over HTTPS against the emulator: certificate verification with the CA
// variables, and connection reuse for sequential and concurrent (HTTP/2) requests.
#include <cstdlib>
#include <fstream>
#include <latch>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "sdk/client.h"
#include "sdk/records.h"
#include "support/concurrent.h"
#include "support/emulator.h"
#include "support/process.h"
#include "sys/http.h"

namespace orvex::testsupport {
namespace {

const char* const kCAVariables[] = {"SSL_CERT_FILE", "SSL_CERT_DIR", "CURL_CA_BUNDLE"};

class SDKTLSTest : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    startup_.run([] {
      dir_ = std::make_unique<TempDir>();
      certs_ = makeTestCerts(dir_->path());
      EmulatorOptions options;
      options.tlsCert = certs_.serverCert;
      options.tlsKey = certs_.serverKey;
      options.caFile = certs_.ca;
      emulator_ = std::make_unique<Emulator>(options);
    });
  }
  static void TearDownTestSuite() {
    emulator_.reset();
    dir_.reset();
  }

 protected:
  // Every test starts with none of the CA variables set (this machine sets them to the system
  // bundle) and gets them back afterwards.
  void SetUp() override {
    for (const char* name : kCAVariables) {
      if (const char* value = std::getenv(name)) saved_[name] = value;
      unsetenv(name);
    }
    ASSERT_TRUE(startup_.succeeded());
    emulator_->reset();
  }
  void TearDown() override {
    for (const char* name : kCAVariables) {
      auto it = saved_.find(name);
      if (it != saved_.end()) {
        setenv(name, it->second.c_str(), 1);
      } else {
        unsetenv(name);
      }
    }
  }

  // A client over a transport that takes the authorities the environment names now (the
  // process-wide transport reads them once, before the first of these tests changes them).
  static sdk::Client client() {
    auto variable = [](const char* name) -> std::string {
      const char* value = std::getenv(name);
      return value != nullptr ? value : "";
    };
    return sdk::NewClient(
        {.apiKey = emulator_->apiKey(),
         .endpoint = emulator_->graphqlUrl(),
         .transport = sys::NewCurlTransport(sys::CertificateSettingsFrom(variable))});
  }
  static int counter(const char* name) { return emulator_->counters()[name].get<int>(); }

  static inline SuiteStartup startup_;
  static inline std::unique_ptr<TempDir> dir_;
  static inline TestCerts certs_;
  static inline std::unique_ptr<Emulator> emulator_;
  std::map<std::string, std::string> saved_;
};

TEST_F(SDKTLSTest, UntrustedCertificateIsRefusedWithATransportError) {
  for (std::optional<std::string> bundle : {std::optional<std::string>{}, {certs_.otherCa}}) {
    SCOPED_TRACE(bundle.value_or("system authorities"));
    if (bundle) setenv("SSL_CERT_FILE", bundle->c_str(), 1);
    auto result = client().ListWorkspaces();
    ASSERT_FALSE(result);
    const std::string& text = result.error().message();
    EXPECT_EQ(text.rfind("Post \"" + emulator_->graphqlUrl() + "\": ", 0), 0u) << text;
    EXPECT_NE(text.find("certificate"), std::string::npos) << text;
  }
  EXPECT_EQ(counter("requests"), 0);
  EXPECT_GE(counter("tlsFailures"), 1);
}

TEST_F(SDKTLSTest, CertificateIsAcceptedWhenItsCAIsGivenThroughTheEnvironment) {
  // SSL_CERT_DIR holds authorities under their subject hash.
  TempDir caDir;
  ProcessOptions hashCommand;
  hashCommand.argv = {"openssl", "x509", "-hash", "-noout", "-in", certs_.ca};
  ProcessResult hash = runProcess(hashCommand);
  ASSERT_EQ(hash.exitCode, 0) << hash.err;
  std::ifstream ca(certs_.ca);
  std::stringstream pem;
  pem << ca.rdbuf();
  caDir.write(hash.out.substr(0, hash.out.find('\n')) + ".0", pem.str());

  const std::pair<const char*, std::string> settings[] = {
      {"SSL_CERT_FILE", certs_.ca},
      {"CURL_CA_BUNDLE", certs_.ca},
      {"SSL_CERT_DIR", caDir.str()},
  };
  for (const auto& [name, value] : settings) {
    SCOPED_TRACE(name);
    for (const char* other : kCAVariables) unsetenv(other);
    if (std::string(name) == "SSL_CERT_DIR") {
      // Keep the default bundle out of the way so only the directory can vouch.
      setenv("SSL_CERT_FILE", certs_.otherCa.c_str(), 1);
    }
    setenv(name, value.c_str(), 1);
    auto result = client().ListWorkspaces();
    ASSERT_TRUE(result) << result.error().message();
    EXPECT_FALSE(result->empty());
  }

  // SSL_CERT_FILE names the bundle even when CURL_CA_BUNDLE names another.
  for (const char* other : kCAVariables) unsetenv(other);
  setenv("CURL_CA_BUNDLE", certs_.otherCa.c_str(), 1);
  setenv("SSL_CERT_FILE", certs_.ca.c_str(), 1);
  auto result = client().ListWorkspaces();
  EXPECT_TRUE(result) << result.error().message();
}

TEST_F(SDKTLSTest, SequentialRequestsShareOneConnection) {
  setenv("SSL_CERT_FILE", certs_.ca.c_str(), 1);
  sdk::Client shared = client();
  for (int i = 0; i < 10; ++i) {
    auto result = shared.ListWorkspaces();
    ASSERT_TRUE(result) << result.error().message();
  }
  EXPECT_EQ(counter("graphql"), 10);
  EXPECT_EQ(counter("connections"), 1);
  EXPECT_EQ(counter("tlsHandshakes"), 1);
  std::set<int> connections;
  for (const auto& request : emulator_->requests())
    connections.insert(request["connection"].get<int>());
  EXPECT_EQ(connections.size(), 1u);
}

TEST_F(SDKTLSTest, ConcurrentRequestsShareOneHTTP2Connection) {
  setenv("SSL_CERT_FILE", certs_.ca.c_str(), 1);
  sdk::Client shared = client();
  constexpr int kThreads = 30;
  // Slow answers keep all thirty in flight at once.
  emulator_->injectFault(
      {{"operation", "listWorkspaces"}, {"latencyMs", 300}, {"times", kThreads}});

  std::vector<std::string> failures = callAtOnce(kThreads, [&]() -> std::string {
    auto result = shared.ListWorkspaces();
    return result ? "" : result.error().message();
  });
  for (const auto& failure : failures) EXPECT_EQ(failure, "");

  EXPECT_EQ(counter("graphql"), kThreads);
  EXPECT_EQ(counter("connections"), 1);
  EXPECT_EQ(counter("tlsHandshakes"), 1);
  EXPECT_EQ(emulator_->counters()["protocols"]["h2"], kThreads);

  // Afterwards the same connection serves sequential requests.
  for (int i = 0; i < 5; ++i) {
    auto result = shared.ListWorkspaces();
    ASSERT_TRUE(result) << result.error().message();
  }
  EXPECT_EQ(counter("connections"), 1);
}

// An HTTP/2 server may turn a request away unprocessed: its stream reset with REFUSED_STREAM,
// or a GOAWAY below it. libcurl reports the first like a connection that died under the
// request and the second like any framing error, so a mutation is not sent again, and its
// failure says that no answer came and that it may have been carried out. A read refused so
// is sent again by libcurl and succeeds.
TEST_F(SDKTLSTest, ARefusedMutationIsNotSentAgainAndSaysNoAnswerCame) {
  setenv("SSL_CERT_FILE", certs_.ca.c_str(), 1);
  for (const char* refuse : {"stream", "goaway"}) {
    SCOPED_TRACE(refuse);
    emulator_->reset();
    sdk::Client shared = client();
    ASSERT_TRUE(shared.ListWorkspaces());  // a GOAWAY can then name the stream before
    emulator_->injectFault({{"operation", "createProject"}, {"refuse", refuse}, {"times", 1}});

    auto created = shared.CreateProject("once", "demo");
    ASSERT_FALSE(created);
    const std::string& text = created.error().message();
    const std::string start = "Post \"" + emulator_->graphqlUrl() + "\": no answer came (";
    EXPECT_EQ(text.rfind(start, 0), 0u) << text;
    EXPECT_TRUE(text.ends_with("); not sent again, as the platform may have carried it out"))
        << text;
    EXPECT_EQ(emulator_->requests("createProject").size(), 1u);
    auto projects = shared.ListProjects("demo");
    ASSERT_TRUE(projects) << projects.error().message();
    for (const sdk::Project& project : *projects) EXPECT_NE(project.Name, "once");
  }

  emulator_->reset();
  sdk::Client shared = client();
  ASSERT_TRUE(shared.ListWorkspaces());
  emulator_->injectFault({{"operation", "listProjects"}, {"refuse", "stream"}, {"times", 1}});
  auto projects = shared.ListProjects("demo");
  ASSERT_TRUE(projects) << projects.error().message();
  EXPECT_EQ(emulator_->requests("listProjects").size(), 2u);
}

}  // namespace
}  // namespace orvex::testsupport
