// The platform emulator (emulator/src/main.js) as a test fixture: started on a free port,
// optionally over HTTPS or with a seed file, with the control API calls tests need, plus
// temporary directories and homes for the orvex processes under test.
//
// Failures of the fixture itself (the emulator does not start, a control call is refused)
// throw std::runtime_error, which GoogleTest reports as a failed test. A suite that starts
// its emulator once for all its tests does so through SuiteStartup, so that every test of a
// suite whose emulator cannot start fails too.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/process.h"
#include "sys/json.h"

namespace orvex::testsupport {

// A fresh directory under the system's temporary directory, removed with its contents on
// destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }
  // Writes a file (creating its folders) at a path relative to this directory.
  std::filesystem::path write(const std::filesystem::path& relative,
                              const std::string& content) const;
  // Reads a file relative to this directory; throws when it cannot be read.
  std::string read(const std::filesystem::path& relative) const;
  bool exists(const std::filesystem::path& relative) const;

 private:
  std::filesystem::path path_;
};

// A temporary home directory for an orvex process: env() gives HOME; the global
// configuration file lives at configFile().
class TempHome : public TempDir {
 public:
  Env env() const { return {{"HOME", str()}}; }
  std::filesystem::path configFile() const { return path() / ".config" / "orvex" / "config"; }
};

// Test certificates written by tests/support/make_test_certs.
struct TestCerts {
  std::string ca;          // the authority that signed the server certificate
  std::string serverCert;  // for 127.0.0.1 and localhost
  std::string serverKey;
  std::string otherCa;  // an unrelated authority
};
TestCerts makeTestCerts(const std::filesystem::path& dir);

struct HttpResponse {
  long status = 0;
  std::string body;
  std::map<std::string, std::string> headers;  // lower-case names
  // The body as JSON; throws when it is not JSON.
  sys::Json json() const;
};

// One HTTP request through libcurl, never through a proxy. `caFile` verifies HTTPS against
// that authority; `verify` false skips verification. Throws on a transport failure.
HttpResponse httpRequest(const std::string& method, const std::string& url,
                         const std::string& body = "", const std::vector<std::string>& headers = {},
                         const std::string& caFile = "", bool verify = true);

struct EmulatorOptions {
  std::string seedFile;  // empty: the built-in demo seed
  std::string tlsCert;   // both set: HTTPS
  std::string tlsKey;
  std::string caFile;  // authority for the fixture's own HTTPS calls (else not verified)
  bool verbose = false;
};

class Emulator {
 public:
  explicit Emulator(EmulatorOptions options = {});
  ~Emulator();
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;

  const std::string& url() const { return url_; }  // http(s)://127.0.0.1:PORT
  std::string graphqlUrl() const { return url_ + "/graphql"; }
  const std::string& apiKey() const { return apiKey_; }
  // ORVEX_API_URL and ORVEX_API_KEY for an orvex process that talks to this emulator.
  Env env() const;

  // ---- control API (see emulator/README.md)
  // Any control call; returns the parsed answer. Throws unless the answer is 2xx.
  sys::Json control(const std::string& method, const std::string& path,
                    const sys::Json& body = nullptr) const;
  // Fresh state from the start-up seed, or from the given seed; the API key may change.
  void reset();
  void reset(const sys::Json& seed);
  void setServiceStatus(const std::string& service, const std::string& status,
                        const std::string& errorMessage = "", const std::string& workspace = "",
                        const std::string& project = "") const;
  // Plan of the next deployment of `service` (any service when empty): a list of status
  // texts or step objects {"status", "errorMessage", "reads"}. `times` 0 means every one.
  void arrangeDeployment(const sys::Json& steps, const std::string& service = "",
                         int times = 1) const;
  // Injects a fault (keys: operation, path, status, body, errors, latencyMs, drop, cut,
  // truncate, malformed, skip, times); returns its id.
  std::string injectFault(const sys::Json& fault) const;
  void clearFaults() const;
  // Recorded platform requests, oldest first, optionally of one GraphQL operation.
  sys::Json requests(const std::string& operation = "") const;
  // {"requests", "graphql", "operations", "connections", "tlsHandshakes", "tlsFailures"}.
  sys::Json counters() const;
  void setOAuthMode(const std::string& mode) const;  // page, approve or deny
  sys::Json state() const;

  // Sends a GraphQL request the way the client does (bearer key, client header); the key
  // defaults to apiKey().
  HttpResponse graphql(const std::string& query, const sys::Json& variables = nullptr,
                       const std::string& operationName = "", const std::string& key = "") const;

  // What the emulator wrote on standard error (internal errors, --verbose logs).
  std::string errText() const { return process_->errText(); }

 private:
  // A request to `path` on the emulator; over HTTPS verified against options_.caFile, or
  // not at all when none is given.
  HttpResponse send(const std::string& method, const std::string& path, const std::string& body,
                    const std::vector<std::string>& headers) const;

  EmulatorOptions options_;
  std::unique_ptr<BackgroundProcess> process_;
  std::string url_;
  std::string apiKey_;
};

// The start-up a test suite shares (its emulator, certificates), run in SetUpTestSuite.
// GoogleTest answers a failure there by skipping every test of the suite, and CTest counts
// skipped tests as no failure: a suite whose emulator cannot start would pass. So what the
// start-up throws is kept, and each test fails with it in SetUp:
// ASSERT_TRUE(startup.succeeded()).
class SuiteStartup {
 public:
  void run(const std::function<void()>& start);
  ::testing::AssertionResult succeeded() const;

 private:
  std::optional<std::string> failure_;
};

// A test suite sharing one emulator: started before the suite's first test, reset to the
// demo seed before every test, stopped after the suite. Tests get a fresh temporary home
// and working directory too.
class EmulatorTest : public ::testing::Test {
 public:
  static void SetUpTestSuite();
  static void TearDownTestSuite();

 protected:
  void SetUp() override;

  static Emulator& emulator() { return *emulator_; }
  // Environment for orvex: the temp HOME plus the emulator's URL and key.
  Env orvexEnv() const;
  // Runs orvex with the arguments in the temp working directory with orvexEnv() plus
  // `extra`, and `stdinText` on standard input when given.
  ProcessResult runOrvex(std::vector<std::string> args, const Env& extra = {},
                         std::optional<std::string> stdinText = std::nullopt) const;
  // Runs orvex like runOrvex, setting `result`, and returns the GraphQL operations that run
  // sent, in order (the recorded requests are cleared first).
  std::vector<std::string> operationsOf(std::vector<std::string> args, ProcessResult& result,
                                        const Env& extra = {},
                                        std::optional<std::string> stdinText = std::nullopt) const;

  TempHome home_;
  TempDir workdir_;

 private:
  static inline SuiteStartup startup_;
  static inline std::unique_ptr<Emulator> emulator_;
};

}  // namespace orvex::testsupport
