// HTTP transports: one request in, one response (any status) or a transport failure out.
// Decorators wrap another transport to add headers; the bottom of every chain is the curl
// transport. Transports are safe to share between threads.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sys/error.h"

namespace orvex::sys {

// The most bytes of header lines ("Name: value" and the line end) one request may carry. libcurl
// builds a request's head (its request line, headers and a body under 64 KiB) in a buffer of at
// most 1 MiB and fails with "out of memory" past it; this leaves room for the rest. Sending more
// fails at once, naming the largest header.
constexpr std::size_t kMaxRequestHeaderBytes = std::size_t{960} << 10;

struct HTTPRequest {
  std::string method = "GET";
  std::string url;
  // Header names as sent; setHeader replaces an earlier value of the same name.
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // Whole-request time limit; none by default (platform calls are never time-limited).
  std::optional<std::chrono::milliseconds> timeout;
  // The largest response body taken, in bytes; a larger one fails the request. None: the
  // transport's own limit. A smaller limit suits answers that are known to be small.
  std::optional<std::size_t> maxBodyBytes;
  // Whether delivering the request twice would do no harm (a GraphQL read, say). A reused
  // keep-alive connection can turn out dead after the request was written, and then libcurl
  // sends it again on a new one: for a request that is not repeatable (a mutation, a command
  // run in a container, a one-use OAuth code) that second sending is refused, and the request
  // fails instead. GET and HEAD are always repeatable (see safeToRepeat).
  bool repeatable = false;
  // Whether the request changes nothing where it is sent, so that it may go out before checks
  // a command has yet to pass (and only its answer waits for them). GET and HEAD always read
  // only (see readsOnly).
  bool readOnly = false;

  // Whether the request may reach the server more than once: marked repeatable, or a GET or
  // HEAD, which change nothing by their meaning.
  bool safeToRepeat() const { return repeatable || isGetOrHead(); }
  // Whether the request changes nothing: marked read-only, or a GET or HEAD.
  bool readsOnly() const { return readOnly || isGetOrHead(); }
  bool isGetOrHead() const { return method == "GET" || method == "HEAD"; }

  void setHeader(const std::string& name, const std::string& value);
  const std::string* header(const std::string& name) const;
};

struct HTTPResponse {
  int status = 0;
  std::string body;
};

// A request on its way: its answer, or its failure, once `wait` returns. Taken once; a request
// whose answer is never waited for still runs to its end (or to the end of the program).
class PendingResponse {
 public:
  // An answer already there: a transport that works synchronously.
  explicit PendingResponse(Result<HTTPResponse> ready);
  // An answer `wait` blocks for.
  explicit PendingResponse(std::function<Result<HTTPResponse>()> wait) : wait_(std::move(wait)) {}

  Result<HTTPResponse> wait() { return std::exchange(wait_, {})(); }

 private:
  std::function<Result<HTTPResponse>()> wait_;
};

class Transport {
 public:
  virtual ~Transport() = default;
  // Sends the request. A failure to get any answer (name lookup, connection, TLS) is an
  // error whose text names the method, the URL and the cause; any status is a response.
  virtual Result<HTTPResponse> RoundTrip(HTTPRequest request) = 0;
  // Sends the request and returns without waiting for its answer, so that several requests
  // can be on their way from one thread. This default sends it synchronously; a decorator
  // forwards it so the transport at the bottom of the chain decides.
  virtual PendingResponse Start(HTTPRequest request);
};

using TransportPtr = std::shared_ptr<Transport>;

// Where TLS certificate authorities come from: a bundle file (SSL_CERT_FILE, else
// CURL_CA_BUNDLE) and a directory (SSL_CERT_DIR); empty: libcurl's own default.
struct CertificateSettings {
  std::string caFile;
  std::string caDir;
};

// The authorities an environment names: the bundle SSL_CERT_FILE, else CURL_CA_BUNDLE, and the
// directory SSL_CERT_DIR. `variable` gives a variable's value, empty when it is unset.
CertificateSettings CertificateSettingsFrom(
    const std::function<std::string(const char* name)>& variable);

// The curl transport: TLS verification always on, proxies from the environment, kept-alive
// connections reused across requests and threads (by every curl transport of the process).
// libcurl itself is loaded at the first request.
TransportPtr NewCurlTransport(CertificateSettings certificates);

// A curl transport with the certificate authorities named by the process's environment.
TransportPtr DefaultTransport();

// What a request says when libcurl cannot be loaded: that, the loader's reason when it is one
// short line, and which package to install.
std::string CurlLoadFailure(std::string_view reason);

}  // namespace orvex::sys
