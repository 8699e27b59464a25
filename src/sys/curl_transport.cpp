// The process-wide HTTP transport, on libcurl.
//
// libcurl and the ~38 libraries it pulls in are loaded at the first request (sys/curl_library.h),
// so commands that make no request start without them. Every transfer of the process runs on one
// curl multi handle, driven by one I/O thread; a caller hands its transfer over and waits for
// the result. The multi handle keeps one connection cache (and, through a share handle, one
// TLS session cache) for all of them, so sequential requests reuse a connection, concurrent
// requests to a server that offers HTTP/2 multiplex over one connection, and over HTTP/1.1 at
// most kMaxHostConnections run at once per host while the rest queue.
//
// TLS peers are always verified. Proxies come from libcurl's own environment handling
// (https_proxy/HTTPS_PROXY, ALL_PROXY, http_proxy, NO_PROXY); the CA variables, which libcurl
// ignores when called from a program, come in as the transport's certificate settings: a CA
// bundle (SSL_CERT_FILE, else CURL_CA_BUNDLE) and a CA directory (SSL_CERT_DIR). No time limit
// unless the request sets one; no retries of our own, and none of libcurl's for a request that is
// not repeatable; nothing printed. A body is read up to 64 MiB, or the smaller limit a request
// sets.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "sys/curl_library.h"
#include "sys/environment.h"
#include "sys/http.h"
#include "sys/huge_pages.h"
#include "sys/thread.h"

namespace orvex::sys {
namespace {

// A body beyond this is refused: an answer that never ends must not grow the process without
// bound. The platform's largest answers (logs, metrics) are a few megabytes.
constexpr curl_off_t kMaxBodyBytes = curl_off_t{64} << 20;

// "64 MiB" for whole mebibytes, "960 KiB" for whole kibibytes, else "N bytes".
std::string sizeText(curl_off_t bytes) {
  constexpr curl_off_t kKiB = curl_off_t{1} << 10;
  constexpr curl_off_t kMiB = kKiB << 10;
  if (bytes > 0 && bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
  if (bytes > 0 && bytes % kKiB == 0) return std::to_string(bytes / kKiB) + " KiB";
  return std::to_string(bytes) + " bytes";
}

// What the callbacks of one transfer write into.
constexpr long kReceiveBufferBytes = 256L * 1024;

struct Received {
  std::string body;
  curl_off_t maxBodyBytes = kMaxBodyBytes;
  bool bodyTooLarge = false;
  // Between a status line and the blank line that ends its header block; libcurl reports a
  // header line it will not hold as "out of memory".
  bool inHeader = true;
};

size_t appendBody(char* data, size_t size, size_t count, void* target) {
  auto* received = static_cast<Received*>(target);
  const size_t bytes = size * count;
  if (static_cast<curl_off_t>(received->body.size() + bytes) > received->maxBodyBytes) {
    received->bodyTooLarge = true;
    return 0;  // anything but `bytes` ends the transfer
  }
  const std::size_t room = received->body.capacity();
  received->body.append(data, bytes);
  if (received->body.capacity() != room) {
    preferHugePages(received->body.data(), received->body.capacity());
  }
  return bytes;
}

// Makes room for the length a header line announces, so a large body is read into one
// allocation instead of a string that copies itself each time it doubles. Only a hint: the
// body may still turn out longer or shorter.
void reserveAnnounced(std::string& body, std::string_view line) {
  constexpr std::string_view kName = "content-length:";
  if (line.size() <= kName.size()) return;
  for (std::size_t i = 0; i < kName.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(line[i])) != kName[i]) return;
  }
  line.remove_prefix(kName.size());
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  curl_off_t length = 0;
  auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), length);
  if (error != std::errc() || end == line.data()) return;
  if (length > 0 && length <= kMaxBodyBytes) {
    body.reserve(static_cast<std::size_t>(length));
    preferHugePages(body.data(), body.capacity());
  }
}

size_t noteHeader(char* data, size_t size, size_t count, void* target) {
  auto* received = static_cast<Received*>(target);
  std::string_view line(data, size * count);
  if (line.rfind("HTTP/", 0) == 0) received->inHeader = true;
  if (line == "\r\n" || line == "\n") received->inHeader = false;
  reserveAnnounced(received->body, line);
  return size * count;
}

// One request on its way. The caller sets the easy handle up and hands it over; the I/O
// thread runs it, fills in the outcome, cleans the handle up and marks it done. Shared by the
// caller's pending answer and the engine, so whichever lets go last frees it; what the handle
// points at (error text, header list, body) is held here.
struct Transfer {
  explicit Transfer(const CurlAPI& curl) : api(curl) {}
  ~Transfer() {
    if (headers != nullptr) api.slistFreeAll(headers);
  }
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;

  const CurlAPI& api;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  std::string body;  // what a POST sends
  std::string what;  // "<Method> \"<url>\": ", the start of a failure's text
  char errorText[CURL_ERROR_SIZE] = {0};
  Received received;
  CURLcode code = CURLE_OK;
  long status = 0;
  int attempts = 0;            // times libcurl was about to send the request
  bool atMostOnce = false;     // the request is not repeatable
  bool resendRefused = false;  // a second attempt of a request that is not repeatable
  bool local = false;          // failed in the program's own machinery (sys::LocalFailure)
  bool done = false;           // guarded by the engine's mutex
};

using TransferPtr = std::shared_ptr<Transfer>;

// Called by libcurl just before it sends the request on a connection, each time it tries.
// libcurl tries again on its own when a reused connection turns out dead with no answer
// begun, though the request may have reached the server; for a request that is not
// repeatable that second attempt is refused.
int sendOnce(void* data, char*, char*, int, int) {
  auto& transfer = *static_cast<Transfer*>(data);
  if (++transfer.attempts == 1) return CURL_PREREQFUNC_OK;
  transfer.resendRefused = true;
  return CURL_PREREQFUNC_ABORT;
}

// Parallel HTTP/1.1 connections to one host; more requests wait for one of them. An HTTP/2
// connection counts once however many requests it carries.
constexpr long kMaxHostConnections = 6;
// Idle connections kept open for later requests, all hosts together.
constexpr long kMaxIdleConnections = 16;
// Requests one HTTP/2 connection carries at once, at most; the server's advertised limit
// (SETTINGS_MAX_CONCURRENT_STREAMS) is kept to as well, so this one is set high enough never to
// be the lower (libcurl's own default, 100, cut a fan-out of bills into waves).
constexpr long kMaxConcurrentStreams = 1000;

// The multi handle and the I/O thread that drives it. Every libcurl call on the multi handle,
// the share handle and handed-over easy handles happens on that thread, except the wake-up,
// which libcurl allows from any thread.
class Engine {
 public:
  explicit Engine(const CurlAPI& api) : api_(api) {
    multi_ = api_.multiInit();
    share_ = api_.shareInit();
    if (multi_ == nullptr || share_ == nullptr) return;
    api_.shareSetopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    api_.multiSetopt(multi_, CURLMOPT_PIPELINING, CURLPIPE_MULTIPLEX);
    api_.multiSetopt(multi_, CURLMOPT_MAX_HOST_CONNECTIONS, kMaxHostConnections);
    api_.multiSetopt(multi_, CURLMOPT_MAXCONNECTS, kMaxIdleConnections);
    api_.multiSetopt(multi_, CURLMOPT_MAX_CONCURRENT_STREAMS, kMaxConcurrentStreams);
    started_ = true;
    try {
      thread_ = startThread([this] { loop(); });
    } catch (const std::system_error&) {
      started_ = false;
      failure_ = "cannot start a thread for the transfers";
    }
  }

  // Stops the I/O thread (transfers still in flight fail) and waits until every caller has
  // taken its result, so no caller is left with a destroyed engine.
  ~Engine() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    if (started_) {
      api_.multiWakeup(multi_);
      thread_.join();
    }
    {
      std::unique_lock<std::mutex> lock(mutex_);
      for (const TransferPtr& transfer : incoming_) abandon(*transfer);
      incoming_.clear();
      changed_.notify_all();
      changed_.wait(lock, [this] { return callers_ == 0; });
    }
    if (multi_ != nullptr) api_.multiCleanup(multi_);
    if (share_ != nullptr) api_.shareCleanup(share_);
  }
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Hands the transfer to the I/O thread and returns at once; takes the easy handle over in
  // any case.
  void submit(const TransferPtr& transfer) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!started_ || stopping_) {
      abandon(*transfer, started_ ? kAbandoned : failure_);
      transfer->local = !started_;
      return;
    }
    incoming_.push_back(transfer);
    api_.multiWakeup(multi_);
  }

  // Returns when the transfer is done.
  void wait(Transfer& transfer) {
    std::unique_lock<std::mutex> lock(mutex_);
    ++callers_;
    changed_.wait(lock, [&] { return transfer.done; });
    --callers_;
    changed_.notify_all();
  }

 private:
  void loop() {
    std::vector<TransferPtr> running;
    for (;;) {
      std::vector<TransferPtr> added;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_) break;
        added.swap(incoming_);
      }
      for (TransferPtr& transfer : added) {
        api_.easySetopt(transfer->easy, CURLOPT_SHARE, share_);
        api_.easySetopt(transfer->easy, CURLOPT_PRIVATE, transfer.get());
        if (api_.multiAddHandle(multi_, transfer->easy) == CURLM_OK) {
          running.push_back(std::move(transfer));
        } else {
          finish(*transfer, CURLE_FAILED_INIT, false);
        }
      }

      int active = 0;
      api_.multiPerform(multi_, &active);
      int queued = 0;
      while (CURLMsg* message = api_.multiInfoRead(multi_, &queued)) {
        if (message->msg != CURLMSG_DONE) continue;
        void* owner = nullptr;
        api_.easyGetinfo(message->easy_handle, CURLINFO_PRIVATE, &owner);
        const CURLcode code = message->data.result;  // `message` ends with the removal below
        auto it = std::find_if(running.begin(), running.end(),
                               [owner](const TransferPtr& t) { return t.get() == owner; });
        if (it == running.end()) continue;
        TransferPtr transfer = std::move(*it);
        running.erase(it);
        finish(*transfer, code, true);
      }
      // Returns early on socket activity, on libcurl's own timers and on a wake-up.
      api_.multiPoll(multi_, nullptr, 0, 1000, nullptr);
    }
    for (const TransferPtr& transfer : running) {
      std::snprintf(transfer->errorText, CURL_ERROR_SIZE, "%s", kAbandoned);
      finish(*transfer, CURLE_ABORTED_BY_CALLBACK, true);
    }
  }

  // Ends a transfer on the I/O thread: takes its status, releases its handle, wakes its caller.
  void finish(Transfer& transfer, CURLcode code, bool inMulti) {
    api_.easyGetinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &transfer.status);
    if (inMulti) api_.multiRemoveHandle(multi_, transfer.easy);
    api_.easyCleanup(transfer.easy);
    transfer.easy = nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    transfer.code = code;
    transfer.done = true;
    changed_.notify_all();
  }

  // Ends a transfer that never reached the multi handle. Called with the mutex held.
  void abandon(Transfer& transfer, const char* reason = kAbandoned) {
    api_.easyCleanup(transfer.easy);
    transfer.easy = nullptr;
    std::snprintf(transfer.errorText, CURL_ERROR_SIZE, "%s", reason);
    transfer.code = CURLE_ABORTED_BY_CALLBACK;
    transfer.done = true;
  }

  static constexpr const char* kAbandoned = "abandoned as the program ends";

  const CurlAPI& api_;
  CURLM* multi_ = nullptr;
  CURLSH* share_ = nullptr;
  std::mutex mutex_;
  std::condition_variable changed_;    // a transfer is done, or a caller has left
  std::vector<TransferPtr> incoming_;  // handed over, not yet on the multi handle
  int callers_ = 0;                    // callers waiting in wait()
  bool started_ = false;               // set before the thread starts; unset if it cannot
  const char* failure_ = "cannot create a libcurl multi handle";  // why it did not start
  bool stopping_ = false;
  std::thread thread_;  // last: started once everything above is ready
};

// Made at the first request, after the library; its destructor stops and joins the I/O
// thread at exit, before libcurl and the TLS library are torn down.
Engine& engine(const CurlAPI& api) {
  static Engine instance(api);
  return instance;
}

// Limits a transfer (or, with the redirect options, where it may be sent on) to HTTP and HTTPS.
// libcurl before 7.85 (Ubuntu 22.04, RHEL 9) refuses the text form; there the bitmask does it.
void allowOnlyHTTP(const CurlAPI& api, CURL* curl, CURLoption byText, CURLoption byMask) {
  if (api.easySetopt(curl, byText, "http,https") != CURLE_OK) {
    api.easySetopt(curl, byMask, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
  }
}

// "POST" -> "Post", as failure texts name the method.
std::string methodWord(const std::string& method) {
  std::string word = method;
  for (size_t i = 0; i < word.size(); ++i) {
    auto c = static_cast<unsigned char>(word[i]);
    word[i] = static_cast<char>(i == 0 ? std::toupper(c) : std::tolower(c));
  }
  return word;
}

// The URL's scheme in lower case, or "" when it has none.
std::string schemeOf(const std::string& url) {
  auto colon = url.find("://");
  if (colon == std::string::npos) return "";
  std::string scheme = url.substr(0, colon);
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return scheme;
}

// libcurl's words for a failed transfer: its error text, else the code's.
std::string curlCause(const Transfer& transfer) {
  std::string cause = transfer.errorText;
  while (!cause.empty() && std::isspace(static_cast<unsigned char>(cause.back()))) {
    cause.pop_back();
  }
  if (cause.empty()) cause = transfer.api.easyStrerror(transfer.code);
  return cause;
}

// The ways a transfer ends when its connection, or its HTTP/2 stream, ends after the request
// was written and before an answer.
bool endedUnanswered(CURLcode code) {
  return code == CURLE_GOT_NOTHING || code == CURLE_HTTP2 || code == CURLE_HTTP2_STREAM ||
         code == CURLE_SEND_ERROR || code == CURLE_RECV_ERROR;
}

// A finished transfer's answer, or its failure named after the request.
Result<HTTPResponse> outcome(Transfer& transfer) {
  auto failure = [&](const std::string& cause) { return fail(transfer.what + cause); };
  const Received& received = transfer.received;
  if (received.bodyTooLarge || transfer.code == CURLE_FILESIZE_EXCEEDED) {
    return failure("response body larger than " + sizeText(received.maxBodyBytes));
  }
  if (transfer.code == CURLE_OUT_OF_MEMORY && received.inHeader) {
    return failure("response header too large");
  }
  if (transfer.code == CURLE_OUT_OF_MEMORY || transfer.code == CURLE_FAILED_INIT) {
    transfer.local = true;
  }
  if (transfer.atMostOnce && transfer.status == 0 &&
      (transfer.resendRefused || endedUnanswered(transfer.code))) {
    // The request went out and no answer began. Whether the server carried it out cannot be
    // told: an HTTP/2 server may say it did not (a stream refused, a GOAWAY below it), but
    // libcurl (7.88) reports a refused stream on a reused connection exactly as a connection
    // that died under it, and a GOAWAY as any framing error. So it is not sent again, and
    // the failure says so. libcurl's words when a connection closes before any answer, as on
    // a fresh one, stand for its refused resend.
    std::string cause = transfer.resendRefused ? "Empty reply from server" : curlCause(transfer);
    return failure("no answer came (" + cause +
                   "); not sent again, as the platform may have carried it out");
  }
  if (transfer.code != CURLE_OK) {
    std::string cause = curlCause(transfer);
    if (transfer.local) return fail(localFailure(transfer.what + cause));
    return failure(cause);
  }
  HTTPResponse response;
  response.status = static_cast<int>(transfer.status);
  response.body = std::move(transfer.received.body);
  return response;
}

class CurlTransport : public Transport {
 public:
  explicit CurlTransport(CertificateSettings certificates)
      : certificates_(std::move(certificates)) {}

  Result<HTTPResponse> RoundTrip(HTTPRequest request) override {
    return Start(std::move(request)).wait();
  }

  // Sets the transfer up here and hands it to the I/O thread; only waiting for the answer is
  // left to the pending response.
  PendingResponse Start(HTTPRequest request) override {
    auto failure = [&](const std::string& cause) {
      return PendingResponse(
          fail(methodWord(request.method) + " \"" + request.url + "\": " + cause));
    };

    std::string scheme = schemeOf(request.url);
    if (scheme != "http" && scheme != "https") {
      return failure("unsupported protocol scheme \"" + scheme + "\"");
    }

    // A line break in a header (an API key pasted with its newline, say) would let the value
    // add headers of its own.
    std::size_t headerBytes = 0;
    const std::pair<std::string, std::string>* largest = nullptr;
    for (const auto& header : request.headers) {
      const auto& [name, value] = header;
      headerBytes += name.size() + value.size() + 4;  // ": " and CRLF
      if (largest == nullptr ||
          name.size() + value.size() > largest->first.size() + largest->second.size()) {
        largest = &header;
      }
      if (name.empty() || name.find_first_of(":\r\n", 0) != std::string::npos ||
          name.find('\0') != std::string::npos) {
        return failure("invalid header field name \"" + name + "\"");
      }
      if (value.find_first_of("\r\n", 0) != std::string::npos ||
          value.find('\0') != std::string::npos) {
        return failure("invalid header field value for \"" + name + "\"");
      }
    }
    if (headerBytes > kMaxRequestHeaderBytes) {
      return failure("request header \"" + largest->first + "\" too large to send (" +
                     std::to_string(largest->first.size() + largest->second.size() + 4) +
                     " bytes; a request's headers hold at most " +
                     sizeText(static_cast<curl_off_t>(kMaxRequestHeaderBytes)) + ")");
    }

    // Not about this request: the text alone says what to install.
    const CurlLibrary& lib = curlLibrary();
    if (!lib.error.empty()) return PendingResponse(fail(localFailure(lib.error)));
    const CurlAPI& api = lib.api;

    auto shared = std::make_shared<Transfer>(api);
    Transfer& transfer = *shared;
    transfer.what = methodWord(request.method) + " \"" + request.url + "\": ";
    transfer.easy = api.easyInit();
    CURL* curl = transfer.easy;
    if (curl == nullptr) {
      return PendingResponse(fail(localFailure(transfer.what + "cannot create a libcurl handle")));
    }

    api.easySetopt(curl, CURLOPT_ERRORBUFFER, transfer.errorText);
    api.easySetopt(curl, CURLOPT_URL, request.url.c_str());
    api.easySetopt(curl, CURLOPT_NOSIGNAL, 1L);
    allowOnlyHTTP(api, curl, CURLOPT_PROTOCOLS_STR, CURLOPT_PROTOCOLS);
    api.easySetopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    api.easySetopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    api.easySetopt(curl, CURLOPT_TCP_KEEPALIVE, 1L);
    // HTTP/2 when the server offers it over TLS. There a request waits for a connection being
    // opened to learn whether it can share it, rather than opening one more; plain HTTP is
    // HTTP/1.1, nothing to wait for.
    api.easySetopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_2TLS));
    if (scheme == "https") api.easySetopt(curl, CURLOPT_PIPEWAIT, 1L);
    if (!certificates_.caFile.empty()) {
      api.easySetopt(curl, CURLOPT_CAINFO, certificates_.caFile.c_str());
    }
    if (!certificates_.caDir.empty()) {
      api.easySetopt(curl, CURLOPT_CAPATH, certificates_.caDir.c_str());
    }
    if (request.timeout) {
      api.easySetopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout->count()));
    }

    if (request.method == "GET") {
      api.easySetopt(curl, CURLOPT_HTTPGET, 1L);
      // Release endpoints may move; a GET carries nothing that a redirect could leak.
      api.easySetopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
      api.easySetopt(curl, CURLOPT_MAXREDIRS, 10L);
      allowOnlyHTTP(api, curl, CURLOPT_REDIR_PROTOCOLS_STR, CURLOPT_REDIR_PROTOCOLS);
    } else if (request.method == "HEAD") {
      api.easySetopt(curl, CURLOPT_NOBODY, 1L);
    } else {
      if (request.method != "POST") {
        api.easySetopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
      }
      api.easySetopt(curl, CURLOPT_POST, 1L);
      transfer.body = std::move(request.body);
      api.easySetopt(curl, CURLOPT_POSTFIELDS, transfer.body.data());
      api.easySetopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                     static_cast<curl_off_t>(transfer.body.size()));
    }

    // A request that must arrive at most once may ride a kept-alive connection, which saves a
    // handshake, as long as libcurl's own resend is refused. A libcurl too old for that
    // (before 7.80) gives it a connection of its own, opened for it and closed after it:
    // libcurl resends only what it wrote on a reused connection.
    if (!request.safeToRepeat()) {
      transfer.atMostOnce = true;
      bool guarded = api.easySetopt(curl, CURLOPT_PREREQFUNCTION, &sendOnce) == CURLE_OK &&
                     api.easySetopt(curl, CURLOPT_PREREQDATA, &transfer) == CURLE_OK;
      if (!guarded) {
        api.easySetopt(curl, CURLOPT_FRESH_CONNECT, 1L);
        api.easySetopt(curl, CURLOPT_FORBID_REUSE, 1L);
      }
    }

    // Only the headers of the request; libcurl's own "Accept" and "Expect" are dropped (the
    // latter would cost a round trip on larger bodies).
    auto addHeader = [&](const std::string& line) {
      if (curl_slist* list = api.slistAppend(transfer.headers, line.c_str())) {
        transfer.headers = list;
      }
    };
    for (const auto& [name, value] : request.headers) {
      addHeader(value.empty() ? name + ";" : name + ": " + value);
    }
    if (request.header("Accept") == nullptr) addHeader("Accept:");
    if (request.header("Expect") == nullptr) addHeader("Expect:");
    api.easySetopt(curl, CURLOPT_HTTPHEADER, transfer.headers);

    // A big answer comes in fewer, larger reads than libcurl's 16 KiB (its buffer is touched
    // only as far as an answer fills it).
    api.easySetopt(curl, CURLOPT_BUFFERSIZE, kReceiveBufferBytes);
    api.easySetopt(curl, CURLOPT_WRITEFUNCTION, &appendBody);
    api.easySetopt(curl, CURLOPT_WRITEDATA, &transfer.received);
    api.easySetopt(curl, CURLOPT_HEADERFUNCTION, &noteHeader);
    api.easySetopt(curl, CURLOPT_HEADERDATA, &transfer.received);
    if (request.maxBodyBytes) {
      transfer.received.maxBodyBytes =
          std::min(kMaxBodyBytes, static_cast<curl_off_t>(*request.maxBodyBytes));
    }
    // Refuses an announced length at once, before any of it is read.
    api.easySetopt(curl, CURLOPT_MAXFILESIZE_LARGE, transfer.received.maxBodyBytes);

    Engine& io = engine(api);
    io.submit(shared);
    return PendingResponse([&io, shared] {
      io.wait(*shared);
      return outcome(*shared);
    });
  }

 private:
  CertificateSettings certificates_;
};

}  // namespace

TransportPtr NewCurlTransport(CertificateSettings certificates) {
  return std::make_shared<CurlTransport>(std::move(certificates));
}

CertificateSettings CertificateSettingsFrom(
    const std::function<std::string(const char* name)>& variable) {
  std::string file = variable("SSL_CERT_FILE");
  return {.caFile = file.empty() ? variable("CURL_CA_BUNDLE") : file,
          .caDir = variable("SSL_CERT_DIR")};
}

TransportPtr DefaultTransport() {
  static const TransportPtr transport = NewCurlTransport(CertificateSettingsFrom(processVariable));
  return transport;
}

}  // namespace orvex::sys
