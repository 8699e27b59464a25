// Browser login: OAuth 2.0 authorization code flow with PKCE for a public client that
// registers itself, receives the code on a loopback server, and also accepts the callback
// address (or the bare code) pasted into the terminal, whichever comes first.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "sys/error.h"
#include "sys/http.h"
#include "sys/line_reader.h"
#include "term/style.h"

namespace orvex::auth {

// One outcome of the authorization step: a code, or a failure (`err` set).
struct oauthResult {
  std::string code;
  std::optional<Error> err;
};

// Holds the first result offered and nothing after it: producers never wait, later offers are
// dropped, and the single consumer takes that first result. It also tells the terminal prompt
// when the login has moved on, so the prompt stops writing to the shared output.
class OAuthResultQueue {
 public:
  // Offers without waiting; false when a result was offered before (this one is dropped).
  bool offer(oauthResult result);
  // Waits, without a time limit, for the first result.
  oauthResult take();
  // Waits at most `timeout` for a result or for finish(); true when either happened.
  bool waitSettled(std::chrono::milliseconds timeout);
  // The login is done with the queue: no more output from the producers after this returns.
  void finish();
  // Runs `print` unless finish() was called; returns whether it ran. Serialised with finish().
  bool printWhileWaiting(const std::function<void()>& print);

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<oauthResult> slot_;
  bool offered_ = false;
  bool finished_ = false;
  std::mutex printMutex_;
};

// Offers `result`; dropped when the queue already has had one.
void sendOAuthResult(OAuthResultQueue& queue, oauthResult result);

// The complete HTML page shown in the browser after the redirect. Title and message are
// inserted as text (HTML-escaped).
std::string callbackPage(std::string_view title, std::string_view message, bool isError);

// Text with &, <, >, " and ' replaced by character references.
std::string escapeHTML(std::string_view text);

// The authorization code from a pasted callback address, or the input itself when it is not
// an address (a bare code). A state in the address must equal `expectedState`.
Result<std::string> parseOAuthCallbackInput(std::string_view input,
                                            const std::string& expectedState);

// Where the terminal prompt reads and writes, and when it appears.
struct ManualFallbackIO {
  int in = 0;                   // descriptor read line by line until a code is accepted
  std::ostream* out = nullptr;  // written only while the login waits; null: nothing is written
  std::chrono::milliseconds delay{5000};
  term::Palette palette{};  // what `out` is written with
};

// The paste prompt, running on a thread of its own. After `io.delay` (unless a result came
// first) it asks for the callback address or code, reports wrong input and asks again, and
// offers the first valid code. End of input ends it without a result. Destroying it finishes
// the queue, stops a read in progress and joins the thread: nothing of the prompt outlives
// the login, even when standard input stays open and silent.
class ManualOAuthFallback {
 public:
  ManualOAuthFallback(std::shared_ptr<OAuthResultQueue> queue, std::string state,
                      ManualFallbackIO io);
  ~ManualOAuthFallback();
  ManualOAuthFallback(const ManualOAuthFallback&) = delete;
  ManualOAuthFallback& operator=(const ManualOAuthFallback&) = delete;

 private:
  void run(const std::string& state, const ManualFallbackIO& io);

  std::shared_ptr<OAuthResultQueue> queue_;
  sys::StoppableLineReader reader_;
  std::thread thread_;
};

// Starts the paste prompt; null when it cannot run (no thread or descriptor to spare), in
// which case the browser can still complete the login.
std::unique_ptr<ManualOAuthFallback> startManualOAuthFallback(
    std::shared_ptr<OAuthResultQueue> queue, std::string state, ManualFallbackIO io);

struct OAuthLoginOptions {
  sys::TransportPtr transport;  // null: sys::DefaultTransport()
  std::ostream* out = nullptr;  // null: nothing is written
  term::Palette palette{};      // what `out` is written with
  int in = 0;                   // descriptor: standard input
  // Opens the address in the browser (with the caller's environment); null: none is opened
  // and the printed address is the way in.
  std::function<void(const std::string&)> openBrowser;
  std::chrono::milliseconds fallbackDelay{5000};
};

// Runs the browser login against the OAuth server at `base` and returns the access token.
// Waits without a time limit for the browser or the terminal.
Result<std::string> oauthBrowserLogin(std::string base, const OAuthLoginOptions& options = {});

}  // namespace orvex::auth
