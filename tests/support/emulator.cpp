/*
 * Starts the emulator as a Node child process, talks to it over HTTP with libcurl and runs orvex
 * against it. The Emulator constructor takes the address and API key from the child's first two
 * output lines, and later calls build on both. Control calls pass through control(), send() and
 * httpRequest(), where a transport failure or a non-2xx answer becomes an exception. EmulatorTest
 * keeps one emulator for a suite, holds back a start-up failure until each test's SetUp, and
 * resets the state before a test runs.
 */
#include "emulator.h"

#include <curl/curl.h>
#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>

#include "build_paths.h"

namespace orvex::testsupport {
namespace fs = std::filesystem;

// ---------------------------------------------------------------- temporary directories

TempDir::TempDir() {
  const char* tmp = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset, otherwise the directory would be created at the file system
  // root.
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/orvex-test-XXXXXX";
  // mkdtemp replaces the X's in place, so it needs the writable buffer, and pattern holds the real
  // path only after it succeeds.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed for " + pattern);
  path_ = pattern;
}

TempDir::~TempDir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

fs::path TempDir::write(const fs::path& relative, const std::string& content) const {
  fs::path full = path_ / relative;
  fs::create_directories(full.parent_path());
  std::ofstream f(full, std::ios::binary | std::ios::trunc);
  f << content;
  // Flushing here brings out write errors that buffering would hide until the stream closes. A
  // failed open is caught as well, since the stream then stays in its failed state.
  if (!f.flush()) throw std::runtime_error("cannot write " + full.string());
  return full;
}

std::string TempDir::read(const fs::path& relative) const {
  fs::path full = path_ / relative;
  std::ifstream f(full, std::ios::binary);
  if (!f) throw std::runtime_error("cannot read " + full.string());
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

bool TempDir::exists(const fs::path& relative) const {
  return fs::exists(path_ / relative);
}

TestCerts makeTestCerts(const fs::path& dir) {
  ProcessOptions options;
  options.argv = {std::string(kSourceDir) + "/tests/support/make_test_certs", dir.string()};
  ProcessResult r = runProcess(options);
  if (r.exitCode != 0) throw std::runtime_error("make_test_certs failed: " + r.err);
  // The values follow the field order of TestCerts, and the names must match the files the script
  // writes into dir.
  return {(dir / "ca.pem").string(), (dir / "server.pem").string(), (dir / "server.key").string(),
          (dir / "other-ca.pem").string()};
}

// ---------------------------------------------------------------- HTTP

namespace {

// call_once keeps the global set-up to a single run even when several threads send their first
// request together.
void curlInitOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

size_t collectBody(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  // libcurl treats any count other than the one it passed in as an error and aborts the transfer.
  // The body may arrive in several pieces, hence the append.
  return size * count;
}

size_t collectHeader(char* data, size_t size, size_t count, void* user) {
  auto* headers = static_cast<std::map<std::string, std::string>*>(user);
  std::string line(data, size * count);
  if (line.rfind("HTTP/", 0) == 0) headers->clear();  // a new response (after a redirect or 100)
  size_t colon = line.find(':');
  // The status line and the blank line that ends the headers normally have no colon and are
  // skipped. A header that occurs twice keeps its last value.
  if (colon != std::string::npos) {
    std::string name = line.substr(0, colon);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::string value = line.substr(colon + 1);
    value.erase(0, value.find_first_not_of(" \t"));
    // Header lines arrive with their line ending, so " text/html\r\n" becomes "text/html". For an
    // all-blank value find_last_not_of gives npos, npos + 1 wraps to 0, and the whole value is
    // erased.
    value.erase(value.find_last_not_of(" \t\r\n") + 1);
    (*headers)[name] = value;
  }
  return size * count;
}

}  // namespace

sys::Json HttpResponse::json() const {
  sys::Json value = sys::parseJSON(body);
  // parseJSON reports bad input through a discarded value, which is turned into an exception that
  // quotes the body.
  if (value.is_discarded()) throw std::runtime_error("not JSON: " + body);
  return value;
}

HttpResponse httpRequest(const std::string& method, const std::string& url, const std::string& body,
                         const std::vector<std::string>& headers, const std::string& caFile,
                         bool verify) {
  curlInitOnce();
  // The handle and the header list below are held by guards, so the throw after a failed transfer
  // releases both.
  std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) throw std::runtime_error("curl_easy_init failed");
  HttpResponse response;
  curl_slist* list = nullptr;
  for (const auto& h : headers) list = curl_slist_append(list, h.c_str());
  std::unique_ptr<curl_slist, void (*)(curl_slist*)> listGuard(list, curl_slist_free_all);
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, method.c_str());
  // The asterisk matches every host, which overrides proxy settings from the environment.
  curl_easy_setopt(c, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(c, CURLOPT_TIMEOUT, 30L);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  // CURLOPT_CUSTOMREQUEST changes only the method word. Without NOBODY, libcurl would wait for a
  // body that a HEAD answer does not carry.
  if (method == "HEAD") curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
  // POST and PUT go through here even with an empty body, so that they send a length of 0. libcurl
  // does not copy POSTFIELDS, so body has to outlive the transfer, and the explicit size lets it
  // contain zero bytes.
  if (!body.empty() || method == "POST" || method == "PUT") {
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
  }
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, list);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, collectBody);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &response.body);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, collectHeader);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &response.headers);
  if (!caFile.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, caFile.c_str());
  if (!verify) {
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 0L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 0L);
  }
  CURLcode rc = curl_easy_perform(c);
  // Only transport failures throw. A 401 or 500 is a normal result whose status the caller checks.
  if (rc != CURLE_OK) {
    throw std::runtime_error(method + " " + url + ": " + curl_easy_strerror(rc));
  }
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &response.status);
  return response;
}

// ---------------------------------------------------------------- Emulator

Emulator::Emulator(EmulatorOptions options) : options_(std::move(options)) {
  ProcessOptions p;
  // ORVEX_TEST_EMULATOR_MAIN starts another script (the tests of this fixture use it to make
  // an emulator that cannot start).
  const char* main = std::getenv("ORVEX_TEST_EMULATOR_MAIN");
  // Port 0 lets the system choose a free port, so emulators can run side by side. The real address
  // is known only from the child's output.
  p.argv = {"node", main != nullptr && *main != '\0' ? main : kEmulatorMain, "--port", "0"};
  if (!options_.seedFile.empty()) p.argv.insert(p.argv.end(), {"--seed", options_.seedFile});
  if (!options_.tlsCert.empty()) {
    p.argv.insert(p.argv.end(), {"--tls-cert", options_.tlsCert, "--tls-key", options_.tlsKey});
  }
  if (options_.verbose) p.argv.push_back("--verbose");
  process_ = std::make_unique<BackgroundProcess>(p);
  // The order of the reads matters: the address line comes first, then the key line. The first
  // wait is longer because it includes Node's start-up.
  auto listening = process_->readLine(std::chrono::seconds(20));
  auto key = process_->readLine(std::chrono::seconds(5));
  const std::string prefix = "listening ";
  const std::string keyPrefix = "api key: ";
  if (!listening || listening->rfind(prefix, 0) != 0 || !key || key->rfind(keyPrefix, 0) != 0) {
    // The error text is collected before the process is stopped, so the exception can say why the
    // start failed.
    std::string err = process_->errText();
    process_->stop();
    throw std::runtime_error("the emulator did not start: " + err);
  }
  url_ = listening->substr(prefix.size());
  apiKey_ = key->substr(keyPrefix.size());
}

Emulator::~Emulator() = default;

Env Emulator::env() const {
  return {{"ORVEX_API_URL", graphqlUrl()}, {"ORVEX_API_KEY", apiKey_}};
}

HttpResponse Emulator::send(const std::string& method, const std::string& path,
                            const std::string& body,
                            const std::vector<std::string>& headers) const {
  // Verification is turned off only for HTTPS without a caFile; plain HTTP passes true, which has
  // no effect there.
  bool tls = url_.rfind("https:", 0) == 0;
  return httpRequest(method, url_ + path, body, headers, options_.caFile,
                     !tls || !options_.caFile.empty());
}

sys::Json Emulator::control(const std::string& method, const std::string& path,
                            const sys::Json& body) const {
  // A null body sends no payload, while an empty object is sent as "{}", which is what reset()
  // does.
  std::string payload = body.is_null() ? "" : body.dump();
  HttpResponse r = send(method, "/_emulator/" + path, payload, {"Content-Type: application/json"});
  if (r.status < 200 || r.status >= 300) {
    throw std::runtime_error("control " + method + " " + path + " answered " +
                             std::to_string(r.status) + ": " + r.body);
  }
  // Even a successful answer must be JSON, or this throws.
  return r.json();
}

void Emulator::reset() {
  // The key is taken over from each reset, so an Env obtained from env() earlier may hold an
  // outdated one.
  apiKey_ = control("POST", "reset", sys::Json::object())["apiKey"].get<std::string>();
}

void Emulator::reset(const sys::Json& seed) {
  apiKey_ = control("POST", "reset", {{"seed", seed}})["apiKey"].get<std::string>();
}

void Emulator::setServiceStatus(const std::string& service, const std::string& status,
                                const std::string& errorMessage, const std::string& workspace,
                                const std::string& project) const {
  sys::Json body = {{"service", service}, {"status", status}, {"errorMessage", errorMessage}};
  // An empty workspace or project is left out of the request instead of being sent as an empty
  // name.
  if (!workspace.empty()) body["workspace"] = workspace;
  if (!project.empty()) body["project"] = project;
  control("POST", "services/status", body);
}

void Emulator::arrangeDeployment(const sys::Json& steps, const std::string& service,
                                 int times) const {
  sys::Json body = {{"steps", steps}, {"times", times}};
  if (!service.empty()) body["service"] = service;
  control("POST", "deployments", body);
}

std::string Emulator::injectFault(const sys::Json& fault) const {
  return control("POST", "faults", fault)["id"].get<std::string>();
}

void Emulator::clearFaults() const {
  control("DELETE", "faults");
}

sys::Json Emulator::requests(const std::string& operation) const {
  // The operation name goes into the query string unescaped, so it must be a plain identifier.
  return control("GET", operation.empty() ? "requests" : "requests?operation=" + operation);
}

sys::Json Emulator::counters() const {
  return control("GET", "counters");
}

void Emulator::setOAuthMode(const std::string& mode) const {
  control("POST", "oauth", {{"mode", mode}});
}

sys::Json Emulator::state() const {
  return control("GET", "state");
}

// Unlike control(), this returns the response whatever its status, so tests can examine refusals.
// An empty key means the current apiKey_, so an empty bearer token cannot be sent this way.
HttpResponse Emulator::graphql(const std::string& query, const sys::Json& variables,
                               const std::string& operationName, const std::string& key) const {
  sys::Json body = {{"query", query}};
  if (!variables.is_null()) body["variables"] = variables;
  if (!operationName.empty()) body["operationName"] = operationName;
  return send(
      "POST", "/graphql", body.dump(),
      {"Content-Type: application/json", "Authorization: Bearer " + (key.empty() ? apiKey_ : key),
       "X-Orvex-Client: orvex-cli"});
}

// ---------------------------------------------------------------- EmulatorTest

void SuiteStartup::run(const std::function<void()>& start) {
  // Clearing first keeps an earlier failure from carrying over when the suite is run again.
  failure_.reset();
  try {
    start();
  } catch (const std::exception& e) {
    failure_ = e.what();
  }
}

::testing::AssertionResult SuiteStartup::succeeded() const {
  if (!failure_) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the test suite could not start: " << *failure_;
}

// The emulator and the start-up result are static members of EmulatorTest, so derived suites share
// them and rely on running one after another. When the constructor throws, emulator_ stays null.
void EmulatorTest::SetUpTestSuite() {
  startup_.run([] { emulator_ = std::make_unique<Emulator>(); });
}

void EmulatorTest::TearDownTestSuite() {
  emulator_.reset();
}

void EmulatorTest::SetUp() {
  // The assertion returns from SetUp on failure, which keeps the next line from dereferencing a
  // null emulator_.
  ASSERT_TRUE(startup_.succeeded());
  emulator_->reset();
}

Env EmulatorTest::orvexEnv() const {
  Env env = home_.env();
  for (const auto& [k, v] : emulator_->env()) env[k] = v;
  return env;
}

ProcessResult EmulatorTest::runOrvex(std::vector<std::string> args, const Env& extra,
                                     std::optional<std::string> stdinText) const {
  // Later assignments win: the home's variables come first, then the emulator's URL and key, then
  // the caller's extra.
  Env env = orvexEnv();
  for (const auto& [k, v] : extra) env[k] = v;
  ProcessOptions options = orvexCommand(std::move(args), std::move(env));
  options.cwd = workdir_.str();
  options.stdinText = std::move(stdinText);
  return runProcess(options);
}

std::vector<std::string> EmulatorTest::operationsOf(std::vector<std::string> args,
                                                    ProcessResult& result, const Env& extra,
                                                    std::optional<std::string> stdinText) const {
  // Recorded requests are cleared before the run and read after it, so earlier traffic does not
  // show up in the list. A request without an operation name adds an empty string.
  emulator_->control("DELETE", "requests");
  result = runOrvex(std::move(args), extra, std::move(stdinText));
  std::vector<std::string> names;
  for (const sys::Json& request : emulator_->requests()) {
    names.push_back(request.value("operationName", ""));
  }
  return names;
}

}  // namespace orvex::testsupport
