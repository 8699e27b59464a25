/*
 * Runs a browser login from end to end: it makes a PKCE verifier and a state, listens on a
 * loopback port, registers a client whose redirect address names that port, shows the authorize
 * address, and trades the code that comes back for an access token. Two producers race to deliver
 * the code, the server's handler on connection threads and the paste prompt on a thread of its
 * own, and both feed one OAuthResultQueue that keeps just the first result. The login thread
 * blocks in take(), then silences the prompt, joins it and shuts the server down before it asks
 * for the token.
 */
#include "auth/oauth.h"

#include <cerrno>
#include <cstddef>
#include <ostream>
#include <system_error>
#include <thread>
#include <utility>

#include "auth/loopback_server.h"
#include "auth/pkce.h"
#include "auth/url.h"
#include "sys/credential.h"
#include "sys/json.h"
#include "sys/thread.h"
#include "term/style.h"
#include "term/text.h"

namespace orvex::auth {
namespace {

constexpr std::string_view kPastePrompt = "  Callback URL or code: ";

// The most of an answer of the OAuth server that is read: a client record or a token answer
// is a few hundred bytes, and the token in it at most sys::kMaxCredentialBytes.
constexpr std::size_t kMaxAnswerBytes = 64 * 1024;

// Calls `fn` when the scope ends.
template <typename F>
class Finally {
 public:
  explicit Finally(F fn) : fn_(std::move(fn)) {}
  ~Finally() { fn_(); }
  Finally(const Finally&) = delete;
  Finally& operator=(const Finally&) = delete;

 private:
  F fn_;
};

// A value that is not an object, a missing key and a value of another type all give "", so callers
// test for emptiness and never for types.
std::string jsonString(const sys::Json& object, const char* key) {
  if (!object.is_object()) return "";
  auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return "";
  return it->get<std::string>();
}

// Failures are sent with status 200 too; isError changes nothing but the colour of the heading.
LoopbackResponse htmlPage(std::string_view title, std::string_view message, bool isError) {
  return LoopbackResponse{200, "text/html", callbackPage(title, message, isError)};
}

}  // namespace

bool OAuthResultQueue::offer(oauthResult result) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The test is on offered_, not on slot_, because take() empties slot_ again: a late offer must
    // still be dropped after the first result was consumed.
    if (offered_) return false;
    offered_ = true;
    slot_ = std::move(result);
  }
  // take() and waitSettled() sleep on the same condition variable with different predicates.
  // Waking one thread could pick the prompt and leave the login asleep.
  changed_.notify_all();
  return true;
}

// Works once per queue: offered_ stays set, so no later offer can fill slot_ and a second call
// would block forever. finish() does not release it either, since the predicate looks at slot_
// alone.
oauthResult OAuthResultQueue::take() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [&] { return slot_.has_value(); });
  oauthResult result = std::move(*slot_);
  slot_.reset();
  return result;
}

bool OAuthResultQueue::waitSettled(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return offered_ || finished_; });
}

// Taking printMutex_ first makes this wait for a print in progress, so no prompt text can follow
// its return. The lock order, printMutex_ then mutex_, is the same in printWhileWaiting();
// reversing it in one of them could deadlock. Repeated calls are harmless.
void OAuthResultQueue::finish() {
  std::lock_guard<std::mutex> printLock(printMutex_);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    finished_ = true;
  }
  changed_.notify_all();
}

// printMutex_ is held for the whole print but mutex_ just for the check, so a slow terminal does
// not hold up offer() on a connection thread. `print` must not call finish() or this method,
// because the mutex is not recursive.
bool OAuthResultQueue::printWhileWaiting(const std::function<void()>& print) {
  std::lock_guard<std::mutex> printLock(printMutex_);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (finished_) return false;
  }
  print();
  return true;
}

void sendOAuthResult(OAuthResultQueue& queue, oauthResult result) {
  queue.offer(std::move(result));
}

// Each input character is looked at once, so the ampersands that are added are not escaped again:
// "a<b" becomes "a&lt;b". Bytes of multi-byte UTF-8 characters pass through unchanged.
std::string escapeHTML(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&#34;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// The message may be the error text from the redirect's query, so both strings are escaped before
// they enter the markup. The heading is escaped once and used in the title and in the body.
std::string callbackPage(std::string_view title, std::string_view message, bool isError) {
  const std::string heading = escapeHTML(title);
  std::string page;
  page += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
  page += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
  page += "<title>Orvex — " + heading + "</title>\n";
  page +=
      "<style>\n"
      "html, body { height: 100%; }\n"
      "body { margin: 0; background: #0a0a0a; color: #e0e0e0;\n"
      "  font-family: system-ui, -apple-system, \"Segoe UI\", Roboto, \"Helvetica Neue\", "
      "Arial, sans-serif;\n"
      "  display: flex; align-items: center; justify-content: center; }\n"
      ".card { text-align: center; max-width: 420px; padding: 48px; }\n"
      "h1 { font-size: 28px; font-weight: 600; margin: 0 0 12px; color: ";
  page += isError ? "#ef4444" : "#06B6D4";
  page +=
      "; }\n"
      "p { font-size: 16px; line-height: 1.5; opacity: 0.7; margin: 0; }\n"
      "</style>\n</head>\n<body>\n<div class=\"card\">\n";
  page += "<h1>" + heading + "</h1>\n";
  page += "<p>" + escapeHTML(message) + "</p>\n";
  page += "</div>\n</body>\n</html>\n";
  return page;
}

Result<std::string> parseOAuthCallbackInput(std::string_view input,
                                            const std::string& expectedState) {
  std::string_view text = term::trimASCIISpace(input);
  if (text.empty()) return fail("callback URL or code is required");
  // Without "://" the whole trimmed text is taken as the code. With it, "...?code=abc&state=xyz"
  // yields "abc" when expectedState is "xyz".
  if (text.find("://") == std::string_view::npos) return std::string(text);
  auto url = parseAbsoluteURL(text);
  if (!url) return fail("invalid callback URL");
  QueryParams query = parseQuery(url->rawQuery);
  // An error is looked for before the code, so a refused login reports the server's reason and not
  // a missing code.
  if (std::string error = firstValue(query, "error"); !error.empty()) {
    return fail("OAuth error: " + error);
  }
  std::string code = firstValue(query, "code");
  if (code.empty()) return fail("callback URL is missing code");
  std::string state = firstValue(query, "state");
  if (!state.empty() && state != expectedState) {
    return fail("callback URL state does not match this login attempt");
  }
  return code;
}

ManualOAuthFallback::ManualOAuthFallback(std::shared_ptr<OAuthResultQueue> queue, std::string state,
                                         ManualFallbackIO io)
    : queue_(std::move(queue)), reader_(io.in) {
  // Throwing here skips the destructor, so the queue is not finished and the browser can still
  // deliver a result. The type is the one startManualOAuthFallback() catches.
  if (!reader_.ok()) throw std::system_error(EMFILE, std::generic_category());
  // Started last, because run() uses queue_ and reader_ at once. The closure owns state and io,
  // which keeps the references passed to run() valid for as long as the thread lives.
  thread_ =
      sys::startThread([this, state = std::move(state), io = std::move(io)] { run(state, io); });
}

// The order matters: finish() ends the wait for the delay, stop() ends a pending read, and only
// then can join() return promptly. Without them it could wait for input that never comes.
ManualOAuthFallback::~ManualOAuthFallback() {
  queue_->finish();
  reader_.stop();
  thread_.join();
}

void ManualOAuthFallback::run(const std::string& state, const ManualFallbackIO& io) {
  // True means that a result arrived or the login ended during the delay, so the prompt never
  // appears.
  if (queue_->waitSettled(io.delay)) return;
  std::ostream& out = *io.out;
  const std::string prompt = io.palette.dim(kPastePrompt);
  bool open = queue_->printWhileWaiting([&] {
    out << "\n"
        << io.palette.dim(
               "  If the browser lands on a 127.0.0.1 page that can't load, paste the "
               "full callback URL here.")
        << "\n"
        << prompt << std::flush;
  });
  if (!open) return;
  // When next() has no more lines the thread ends without offering anything, which leaves the
  // login to the browser.
  while (std::optional<std::string> line = reader_.next()) {
    std::string_view text = term::trimASCIISpace(*line);
    if (text.empty()) {
      if (!queue_->printWhileWaiting([&] { out << prompt << std::flush; })) return;
      continue;
    }
    auto code = parseOAuthCallbackInput(text, state);
    if (!code) {
      bool printed = queue_->printWhileWaiting([&] {
        out << "\n"
            << io.palette.error("  ✕ ") << code.error().message() << "\n"
            << prompt << std::flush;
      });
      if (!printed) return;
      continue;
    }
    // The browser may have won in the meantime; the queue then drops this code, and the prompt
    // ends all the same.
    sendOAuthResult(*queue_, oauthResult{std::move(*code), std::nullopt});
    return;
  }
}

std::unique_ptr<ManualOAuthFallback> startManualOAuthFallback(
    std::shared_ptr<OAuthResultQueue> queue, std::string state, ManualFallbackIO io) {
  try {
    return std::make_unique<ManualOAuthFallback>(std::move(queue), std::move(state), std::move(io));
  } catch (const std::system_error&) {
    return nullptr;
  }
}

Result<std::string> oauthBrowserLogin(std::string base, const OAuthLoginOptions& options) {
  while (!base.empty() && base.back() == '/') base.pop_back();
  sys::TransportPtr transport = options.transport ? options.transport : sys::DefaultTransport();
  // A stream without a buffer discards what is written to it, so the code below can write without
  // testing for null. It is declared before the prompt object, whose thread holds a pointer to it,
  // and so outlives that thread.
  std::ostream nowhere(nullptr);
  std::ostream& out = options.out != nullptr ? *options.out : nowhere;

  auto verifier = generatePKCEVerifier();
  if (!verifier) return fail(verifier.error().wrap("failed to generate PKCE verifier"));
  const std::string challenge = pkceChallenge(*verifier);
  auto state = generateOAuthState();
  if (!state) return fail(state.error().wrap("failed to generate PKCE verifier"));

  // Listening comes before registration because the redirect address needs the port the system
  // chose. The same `redirect` string goes into the registration, the authorize address and the
  // token request, which must agree.
  auto listened = LoopbackServer::listen();
  if (!listened) return fail(listened.error().wrap("failed to start local server"));
  std::unique_ptr<LoopbackServer> server = std::move(*listened);
  const std::string redirect = "http://127.0.0.1:" + std::to_string(server->port()) + "/callback";

  sys::Json registration;
  registration["client_name"] = "orvex-cli";
  registration["redirect_uris"] = sys::Json::array({redirect});
  sys::HTTPRequest registerRequest;
  registerRequest.method = "POST";
  registerRequest.url = base + "/oauth/register";
  registerRequest.setHeader("Content-Type", "application/json");
  registerRequest.body = sys::encodeJSON(registration);
  registerRequest.maxBodyBytes = kMaxAnswerBytes;
  auto registered = transport->RoundTrip(std::move(registerRequest));
  if (!registered) return fail(registered.error().wrap("failed to register OAuth client"));
  const std::string clientID = jsonString(sys::parseJSON(registered->body), "client_id");

  const std::string authorizeURL = base + "/oauth/authorize?" +
                                   encodeQuery({{"client_id", clientID},
                                                {"code_challenge", challenge},
                                                {"code_challenge_method", "S256"},
                                                {"redirect_uri", redirect},
                                                {"response_type", "code"},
                                                {"state", *state}});

  auto queue = std::make_shared<OAuthResultQueue>();
  // Declared after `queue`, which it captures by reference, so it runs while that pointer still
  // exists. It covers exits by exception; after a normal finish() the second call changes nothing.
  Finally finishQueue([&] { queue->finish(); });
  // The handler owns copies of the queue pointer and the state. `server` is declared before
  // `queue` and so destroyed after it, and during an unwind a connection thread may still be
  // running this code. Every branch offers a result, and the first one offered settles the login.
  server->serve("/callback", [queue, expected = *state](const LoopbackRequest& request) {
    const std::string error = firstValue(request.query, "error");
    if (!error.empty()) {
      sendOAuthResult(*queue, oauthResult{"", Error("OAuth error: " + error)});
      return htmlPage("Login failed", error, true);
    }
    if (firstValue(request.query, "state") == expected) {
      sendOAuthResult(*queue, oauthResult{firstValue(request.query, "code"), std::nullopt});
      return htmlPage("You're logged in", "You can close this tab and return to the terminal.",
                      false);
    }
    sendOAuthResult(*queue, oauthResult{"", Error("OAuth state mismatch")});
    return htmlPage("Login failed", "State mismatch — please try again.", true);
  });

  out << "\n"
      << options.palette.dim("  Opening browser to log in...") << "\n"
      << options.palette.dim("  If the browser doesn't open, visit:") << "\n"
      << options.palette.dim("  " + authorizeURL) << "\n"
      << "\n"
      << std::flush;

  // Called after serve() and after the address is printed, so a quick redirect finds its handler
  // and the user has the address even if no browser opens.
  if (options.openBrowser) options.openBrowser(authorizeURL);

  ManualFallbackIO io;
  io.in = options.in;
  io.out = &out;
  io.palette = options.palette;
  io.delay = options.fallbackDelay;
  std::unique_ptr<ManualOAuthFallback> fallback =
      startManualOAuthFallback(queue, *state, std::move(io));

  oauthResult result = queue->take();
  queue->finish();
  fallback.reset();  // also stops a paste prompt still waiting for input
  // Waits for requests already begun, so the browser still gets its page although the result was
  // offered before that page was returned. Errors are looked at after this, which gives success
  // and failure the same cleanup.
  server->shutdown();
  if (result.err) return fail(*result.err);

  sys::HTTPRequest tokenRequest;
  tokenRequest.method = "POST";
  tokenRequest.url = base + "/oauth/token";
  tokenRequest.setHeader("Content-Type", "application/x-www-form-urlencoded");
  // The verifier leaves the program here for the first time; the authorize address carried just
  // its hash. The server can hash it and compare, which ties this request to the one that began
  // the login.
  tokenRequest.body = encodeQuery({{"client_id", clientID},
                                   {"code", result.code},
                                   {"code_verifier", *verifier},
                                   {"grant_type", "authorization_code"},
                                   {"redirect_uri", redirect}});
  tokenRequest.maxBodyBytes = kMaxAnswerBytes;
  auto answered = transport->RoundTrip(std::move(tokenRequest));
  if (!answered) return fail(answered.error().wrap("failed to exchange code for token"));
  const sys::Json answer = sys::parseJSON(answered->body);
  const std::string accessToken = jsonString(answer, "access_token");
  const std::string error = jsonString(answer, "error");
  if (!error.empty()) {
    return fail("token exchange failed: " + error + " — " +
                jsonString(answer, "error_description"));
  }
  if (accessToken.empty()) return fail("no access token in response");
  // Stored, a token that cannot be a header value would break every later command.
  if (std::string problem = sys::credentialProblem(accessToken); !problem.empty()) {
    return fail("access token in response cannot be used: " + problem);
  }
  return accessToken;
}

}  // namespace orvex::auth
