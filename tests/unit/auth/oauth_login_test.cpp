// The whole browser login against a fake OAuth server (a transport) and a scripted browser
// that follows the authorization address to the real loopback server.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <iterator>
#include <mutex>
#include <sstream>
#include <thread>

#include "auth/oauth.h"
#include "auth/pkce.h"
#include "auth/url.h"
#include "loopback_client.h"
#include "sys/thread.h"

namespace orvex::auth {
namespace {

using namespace std::chrono_literals;

// Answers registration and token requests like a real OAuth server would, including the PKCE
// check, and records every request. Fails the test on any other request.
class FakeOAuthServer : public sys::Transport {
 public:
  // Records the request before choosing an answer, so a refused one still counts in `requests`,
  // which the tests use to tell how far a login got.
  Result<sys::HTTPResponse> RoundTrip(sys::HTTPRequest request) override {
    std::lock_guard<std::mutex> lock(mutex_);
    requests.push_back(request);
    if (request.url == "http://auth.test/oauth/register") {
      if (registerFailure) return fail(*registerFailure);
      return sys::HTTPResponse{201, R"({"client_id":"cid-1","client_name":"orvex-cli"})"};
    }
    if (request.url == "http://auth.test/oauth/token") {
      if (tokenFailure) return fail(*tokenFailure);
      if (tokenBody) return sys::HTTPResponse{400, *tokenBody};
      QueryParams form = parseQuery(request.body);
      // Computes the challenge again from the verifier and compares it with the one the browser
      // saw in the authorization address. A verifier made anew for the exchange would get the 400
      // below.
      if (pkceChallenge(firstValue(form, "code_verifier")) != expectedChallenge) {
        return sys::HTTPResponse{400, R"({"error":"invalid_grant","error_description":"PKCE"})"};
      }
      // Puts the received code into the token, so a test can read from the token which code was
      // exchanged: `the-code` comes back as `orx_live_token-for-the-code`.
      return sys::HTTPResponse{200, R"({"access_token":"orx_live_token-for-)" +
                                        firstValue(form, "code") + R"(","token_type":"bearer"})"};
    }
    ADD_FAILURE() << "unexpected request " << request.method << " " << request.url;
    return fail("unexpected request");
  }

  std::vector<sys::HTTPRequest> requests;
  std::string expectedChallenge;  // set by the browser from the authorization address
  std::optional<std::string> registerFailure, tokenFailure, tokenBody;

 private:
  std::mutex mutex_;
};

// Standard input for the paste prompt: a pipe whose writing end the test holds, open (a user
// who types nothing) until it closes it.
class InputPipe {
 public:
  InputPipe() { reopen(); }
  ~InputPipe() { closeBoth(); }
  InputPipe(const InputPipe&) = delete;
  InputPipe& operator=(const InputPipe&) = delete;

  // Does the constructor's work too, because ASSERT_EQ needs a function returning void. The first
  // call finds both descriptors at -1 and closes nothing; a later one drops unread text with the
  // old pipe.
  void reopen() {
    closeBoth();
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    readFd = ends[0];
    writeFd = ends[1];
  }
  void write(const std::string& text) {
    ASSERT_EQ(::write(writeFd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }
  void closeWriting() {
    if (writeFd >= 0) ::close(writeFd);
    writeFd = -1;
  }

  int readFd = -1;
  int writeFd = -1;

 private:
  void closeBoth() {
    closeWriting();
    if (readFd >= 0) ::close(readFd);
    readFd = -1;
  }
};

// Opens the authorization address by calling the loopback callback with the query that
// `callbackQuery` builds from the authorization parameters; empty: does nothing.
class ScriptedBrowser {
 public:
  std::function<std::string(const QueryParams&)> callbackQuery;
  std::chrono::milliseconds callbackDelay{0};  // before the callback is called
  FakeOAuthServer* server = nullptr;
  std::string authorizeURL;
  QueryParams authorize;
  // Filled by `thread_`, so read it after `join`.
  std::string page;  // the last page the callback answered
  // Lines the user "pastes"; may use {state} which is replaced by the real state.
  std::string pasted;
  InputPipe input;

  // Runs inside the login, as its `openBrowser` call. It keeps the address for later checks,
  // writes the pasted lines to the pipe and leaves the callback to a thread, so that the login can
  // go on.
  void open(const std::string& url) {
    authorizeURL = url;
    auto parsed = parseAbsoluteURL(url);
    ASSERT_TRUE(parsed);
    authorize = parseQuery(parsed->rawQuery);
    // Stored before a code can reach the login by paste or callback, since the token request that
    // follows a code is checked against it.
    server->expectedChallenge = firstValue(authorize, "code_challenge");
    std::string text = pasted;
    // Searches from the start after each replacement, 7 being the length of `{state}`. This ends
    // because the state has no braces; a replacement holding the marker would loop forever.
    for (size_t at = text.find("{state}"); at != std::string::npos; at = text.find("{state}")) {
      text.replace(at, 7, firstValue(authorize, "state"));
    }
    input.write(text);
    if (!callbackQuery) return;
    auto redirect = parseAbsoluteURL(firstValue(authorize, "redirect_uri"));
    ASSERT_TRUE(redirect);
    int port = std::stoi(redirect->host.substr(redirect->host.find(':') + 1));
    std::string target = redirect->path + "?" + callbackQuery(authorize);
    // `port` and `target` are copied because this function returns while the thread runs.
    // Assigning over a thread that is still joinable would end the process, so a browser used
    // twice must be joined in between.
    thread_ = std::thread([this, port, target] {
      std::this_thread::sleep_for(callbackDelay);
      page = testing::get(port, target);
    });
  }
  ~ScriptedBrowser() {
    if (thread_.joinable()) thread_.join();
  }
  void join() {
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::thread thread_;
};

// Tests set the members first and then call `login`, which reads them at that moment. Whoever
// replaces `server` must also set `browser.server`, a plain pointer that would otherwise still
// name the old one.
class OAuthLoginTest : public ::testing::Test {
 protected:
  void SetUp() override { browser.server = server.get(); }

  Result<std::string> login(std::string base = "http://auth.test") {
    OAuthLoginOptions options;
    options.transport = server;
    options.out = &out;
    options.in = browser.input.readFd;
    options.openBrowser = [this](const std::string& url) { browser.open(url); };
    options.fallbackDelay = fallbackDelay;
    auto result = oauthBrowserLogin(std::move(base), options);
    // The login can return before the browser thread has stored the page. Joining here completes
    // `browser.page` and frees `thread_` for the next login.
    browser.join();
    return result;
  }
  std::string state() { return firstValue(browser.authorize, "state"); }

  std::shared_ptr<FakeOAuthServer> server = std::make_shared<FakeOAuthServer>();
  ScriptedBrowser browser;
  std::ostringstream out;
  std::chrono::milliseconds fallbackDelay = 5000ms;
};

TEST_F(OAuthLoginTest, BrowserCallbackCompletesTheLogin) {
  browser.callbackQuery = [](const QueryParams& q) {
    return "code=the-code&state=" + queryEscape(firstValue(q, "state"));
  };
  // The extra slashes must be dropped: the fake server compares whole addresses and fails the test
  // on one it doesn't know.
  auto token = login("http://auth.test///");
  ASSERT_TRUE(token) << token.error().message();
  EXPECT_EQ(*token, "orx_live_token-for-the-code");

  // Registration: a compact JSON body and no credentials.
  ASSERT_EQ(server->requests.size(), 2u);
  const sys::HTTPRequest& reg = server->requests[0];
  EXPECT_EQ(reg.method, "POST");
  const std::string redirect = firstValue(browser.authorize, "redirect_uri");
  EXPECT_EQ(redirect.rfind("http://127.0.0.1:", 0), 0u);
  // Registration names the same redirect address, port included, as the authorization, so the
  // loopback port has to be known before the first request goes out.
  EXPECT_EQ(reg.body, R"({"client_name":"orvex-cli","redirect_uris":[")" + redirect + R"("]})");
  ASSERT_NE(reg.header("Content-Type"), nullptr);
  EXPECT_EQ(*reg.header("Content-Type"), "application/json");
  EXPECT_EQ(reg.header("Authorization"), nullptr);

  // The authorization address: six parameters in ascending key order.
  std::vector<std::string> keys;
  for (const auto& [key, value] : browser.authorize) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"client_id", "code_challenge", "code_challenge_method",
                                            "redirect_uri", "response_type", "state"}));
  EXPECT_EQ(browser.authorizeURL.rfind("http://auth.test/oauth/authorize?client_id=cid-1&", 0), 0u);
  EXPECT_EQ(firstValue(browser.authorize, "code_challenge_method"), "S256");
  EXPECT_EQ(firstValue(browser.authorize, "response_type"), "code");
  // 22 characters is what 16 octets give in base64url without padding: 128 bits at 6 per
  // character, rounded up. The verifier's 43 fits 32 octets in the same way.
  EXPECT_EQ(state().size(), 22u);

  // Token exchange: a form with the verifier whose challenge was sent.
  const sys::HTTPRequest& tok = server->requests[1];
  EXPECT_EQ(*tok.header("Content-Type"), "application/x-www-form-urlencoded");
  QueryParams form = parseQuery(tok.body);
  std::vector<std::string> formKeys;
  for (const auto& [key, value] : form) formKeys.push_back(key);
  EXPECT_EQ(formKeys, (std::vector<std::string>{"client_id", "code", "code_verifier", "grant_type",
                                                "redirect_uri"}));
  EXPECT_EQ(firstValue(form, "client_id"), "cid-1");
  EXPECT_EQ(firstValue(form, "grant_type"), "authorization_code");
  EXPECT_EQ(firstValue(form, "redirect_uri"), redirect);
  EXPECT_EQ(firstValue(form, "code_verifier").size(), 43u);

  EXPECT_NE(browser.page.find("HTTP/1.1 200 OK"), std::string::npos);
  EXPECT_NE(browser.page.find("<h1>You&#39;re logged in</h1>"), std::string::npos);
  EXPECT_NE(browser.page.find("You can close this tab and return to the terminal."),
            std::string::npos);
  EXPECT_EQ(out.str(),
            "\n  Opening browser to log in...\n  If the browser doesn't open, visit:\n  " +
                browser.authorizeURL + "\n\n");
}

TEST_F(OAuthLoginTest, CallbackFailuresEndTheLoginWithTheirMessage) {
  struct Case {
    std::string name;
    std::function<std::string(const QueryParams&)> query;
    std::string error;
    std::string pageText;
  };
  // Returns a function because the state isn't known until the browser opens the address. `rest`
  // is copied into it, as the parameter is gone by then.
  auto withState = [](const std::string& rest) {
    return [rest](const QueryParams& q) { return rest + "&state=" + firstValue(q, "state"); };
  };
  // The first two rows show that an error goes ahead of the other checks: a code beside it is
  // ignored, and without any state the answer is still the error, not a mismatch. In the others a
  // missing state counts the same as a wrong one.
  const std::vector<Case> cases = {
      {"error with the right state", withState("error=access_denied&code=c"),
       "OAuth error: access_denied", "<p>access_denied</p>"},
      {"error is escaped on the page",
       [](const QueryParams&) { return std::string("error=%3Cscript%3Ealert(1)%3C%2Fscript%3E"); },
       "OAuth error: <script>alert(1)</script>", "<p>&lt;script&gt;alert(1)&lt;/script&gt;</p>"},
      {"wrong state", [](const QueryParams&) { return std::string("code=c&state=forged"); },
       "OAuth state mismatch", "<p>State mismatch — please try again.</p>"},
      {"missing state", [](const QueryParams&) { return std::string("code=c"); },
       "OAuth state mismatch", "<p>State mismatch — please try again.</p>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server = std::make_shared<FakeOAuthServer>();
    browser.server = server.get();
    browser.callbackQuery = c.query;
    auto token = login();
    ASSERT_FALSE(token);
    EXPECT_EQ(token.error().message(), c.error);
    EXPECT_EQ(server->requests.size(), 1u);  // no token exchange
    EXPECT_NE(browser.page.find("<h1>Login failed</h1>"), std::string::npos);
    EXPECT_NE(browser.page.find("#ef4444"), std::string::npos);
    EXPECT_NE(browser.page.find(c.pageText), std::string::npos) << browser.page;
    EXPECT_EQ(browser.page.find("<script>"), std::string::npos);
  }
}

TEST_F(OAuthLoginTest, PastedCallbackURLIsCheckedAndAskedAgain) {
  fallbackDelay = 10ms;
  // The lines go into the pipe at once and the prompt takes them one by one: empty, wrong state,
  // no code, then a good one with blanks around it. Port 1 is not the login's own, yet that line
  // is accepted: the port isn't compared.
  browser.pasted =
      "\n"
      "http://127.0.0.1:1/callback?code=c&state=forged\n"
      "http://127.0.0.1:1/callback?state={state}\n"
      "  http://127.0.0.1:1/callback?code=pasted-code&state={state}  \n"
      "ignored-after-success\n";
  auto token = login();
  ASSERT_TRUE(token) << token.error().message();
  EXPECT_EQ(*token, "orx_live_token-for-pasted-code");
  const std::string prompt = "  Callback URL or code: ";
  // Four prompts for the four lines read; the good one ends the output, so the fifth line is not
  // asked for.
  std::string expected =
      "\n  If the browser lands on a 127.0.0.1 page that can't load, paste the full callback "
      "URL here.\n" +
      prompt + prompt +  // the empty line asks again
      "\n  ✕ callback URL state does not match this login attempt\n" + prompt +
      "\n  ✕ callback URL is missing code\n" + prompt;
  std::string printed = out.str();
  // Without this a shorter output would make the unsigned subtraction below wrap and `substr`
  // throw.
  ASSERT_GE(printed.size(), expected.size());
  EXPECT_EQ(printed.substr(printed.size() - expected.size()), expected);
}

TEST_F(OAuthLoginTest, PastedBareCodeIsUsedAsIs) {
  fallbackDelay = 0ms;
  browser.pasted = "  bare-code\t\n";
  auto token = login();
  ASSERT_TRUE(token) << token.error().message();
  EXPECT_EQ(*token, "orx_live_token-for-bare-code");
}

TEST_F(OAuthLoginTest, PromptStaysQuietWhenTheBrowserWinsFirst) {
  fallbackDelay = 100ms;
  browser.callbackQuery = [](const QueryParams& q) {
    return "code=c&state=" + firstValue(q, "state");
  };
  ASSERT_TRUE(login());
  std::string printed = out.str();
  // Waits past the 100 ms after which the prompt would appear, so a timer still running after the
  // login would show up as added output.
  std::this_thread::sleep_for(250ms);
  EXPECT_EQ(out.str(), printed);
  EXPECT_EQ(printed.find("Callback URL or code"), std::string::npos);
}

TEST_F(OAuthLoginTest, TokenAndRegistrationFailures) {
  struct Case {
    std::string name;
    std::function<void(FakeOAuthServer&)> arrange;
    std::string error;
  };
  // The first row stops at registration, before the browser is opened; the others need the pasted
  // code to reach the exchange. An OAuth error in JSON is reported with its description, while a
  // body that isn't JSON and an empty `access_token` both end as a missing token.
  const std::vector<Case> cases = {
      {"register transport",
       [](FakeOAuthServer& s) { s.registerFailure = "Post \"x\": connection refused"; },
       "failed to register OAuth client: Post \"x\": connection refused"},
      {"token transport", [](FakeOAuthServer& s) { s.tokenFailure = "Post \"y\": reset"; },
       "failed to exchange code for token: Post \"y\": reset"},
      {"token error",
       [](FakeOAuthServer& s) {
         s.tokenBody = R"({"error":"invalid_grant","error_description":"The code has expired"})";
       },
       "token exchange failed: invalid_grant — The code has expired"},
      {"token not JSON", [](FakeOAuthServer& s) { s.tokenBody = "<html>502</html>"; },
       "no access token in response"},
      {"token without access_token",
       [](FakeOAuthServer& s) { s.tokenBody = R"({"access_token":"","token_type":"bearer"})"; },
       "no access token in response"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server = std::make_shared<FakeOAuthServer>();
    browser.server = server.get();
    c.arrange(*server);
    fallbackDelay = 0ms;
    // A new pipe for each row, so a line that one login left unread can't be taken as the next
    // one's code.
    browser.input.reopen();
    browser.pasted = "some-code\n";
    auto token = login();
    ASSERT_FALSE(token);
    EXPECT_EQ(token.error().message(), c.error);
  }
}

TEST_F(OAuthLoginTest, BrowserWinsWhileThePromptWaitsOnASilentInput) {
  // The prompt is reading standard input, which stays open and never says anything; the
  // browser's callback must still end the login at once, with the prompt's thread joined.
  fallbackDelay = 0ms;
  browser.callbackDelay = 300ms;  // the prompt is up by then
  browser.callbackQuery = [](const QueryParams& q) {
    return "code=c&state=" + firstValue(q, "state");
  };
  // Linux lists one entry here for each thread of the process, so equal counts before and after
  // mean the login left none behind.
  auto threads = [] {
    auto entries = std::filesystem::directory_iterator("/proc/self/task");
    return std::distance(begin(entries), end(entries));
  };
  const auto before = threads();
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(login());
  // The callback comes after 300 ms; 2 s leaves slack for a slow machine but not for a login that
  // keeps waiting on the input.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
  EXPECT_NE(out.str().find("Callback URL or code"), std::string::npos);  // it was waiting
  EXPECT_EQ(threads(), before);
}

TEST(ManualFallbackTest, EndOfInputOrAnUnfinishedLastLineOffersNothing) {
  // None of these holds a finished line with text in it. `no-line-feed` would pass as a bare code
  // but is cut off by the end of input, and the empty lines just ask again until the input ends.
  for (std::string text : {"", "no-line-feed", "\n\n"}) {
    auto queue = std::make_shared<OAuthResultQueue>();
    std::ostringstream out;
    InputPipe input;
    input.write(text);
    input.closeWriting();
    // Declared last and so destroyed first, while the pipe and the `out` handed to it still exist.
    auto fallback = startManualOAuthFallback(queue, "s", {input.readFd, &out, 0ms});
    ASSERT_NE(fallback, nullptr);
    EXPECT_FALSE(queue->waitSettled(200ms)) << text;
  }
}

// No thread for the paste prompt: the login goes on with the browser alone.
TEST(ManualFallbackTest, NoneWhenNoThreadCanBeStarted) {
  auto queue = std::make_shared<OAuthResultQueue>();
  std::ostringstream out;
  InputPipe input;
  {
    sys::RefuseThreads refused;
    EXPECT_EQ(startManualOAuthFallback(queue, "s", {input.readFd, &out, 0ms}), nullptr);
  }
  // With no prompt running, a typed line has no reader: nothing reaches the queue and nothing is
  // printed, not even the prompt.
  input.write("code-typed\n");
  EXPECT_FALSE(queue->waitSettled(100ms));
  EXPECT_EQ(out.str(), "");
}

}  // namespace
}  // namespace orvex::auth
