// The process-wide HTTP transport, on libcurl.
//
// libcurl and the ~38 libraries it pulls in are loaded with dlopen at the first request, so
// commands that make no request start without them. Each transfer runs on an easy handle taken
// from a pool and given back afterwards: an easy handle keeps its connections alive, so
// sequential requests reuse one connection, and concurrent requests never share a handle
// (libcurl's shared connection cache is not safe for simultaneous transfers).
//
// TLS peers are always verified. Proxies come from libcurl's own environment handling
// (https_proxy/HTTPS_PROXY, ALL_PROXY, http_proxy, NO_PROXY); the CA variables, which libcurl
// ignores when called from a program, are read here: SSL_CERT_FILE (else CURL_CA_BUNDLE) as the
// CA bundle and SSL_CERT_DIR as the CA directory. No time limit unless the request sets one; no
// retries of our own, and none of libcurl's for a request that is not repeatable; nothing
// printed. A body is read up to 64 MiB.
#include <dlfcn.h>

#include <cctype>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <curl/curl.h>

#include "sys/http.h"

namespace orvex::sys {
namespace {

#ifdef __APPLE__
constexpr const char* kCurlLibrary = "libcurl.4.dylib";
#else
constexpr const char* kCurlLibrary = "libcurl.so.4";
#endif

// The libcurl functions the transport uses.
struct CurlAPI {
  decltype(&curl_global_init) globalInit = nullptr;
  decltype(&curl_easy_init) easyInit = nullptr;
  decltype(&curl_easy_setopt) easySetopt = nullptr;
  decltype(&curl_easy_perform) easyPerform = nullptr;
  decltype(&curl_easy_getinfo) easyGetinfo = nullptr;
  decltype(&curl_easy_reset) easyReset = nullptr;
  decltype(&curl_easy_cleanup) easyCleanup = nullptr;
  decltype(&curl_easy_strerror) easyStrerror = nullptr;
  decltype(&curl_slist_append) slistAppend = nullptr;
  decltype(&curl_slist_free_all) slistFreeAll = nullptr;
};

struct CurlLibrary {
  CurlAPI api;
  std::string error;  // empty when loaded
};

template <typename Function>
bool resolve(void* handle, const char* name, Function& out, std::string& error) {
  out = reinterpret_cast<Function>(dlsym(handle, name));
  if (out == nullptr) error = std::string("libcurl lacks ") + name;
  return out != nullptr;
}

CurlLibrary loadCurl() {
  CurlLibrary lib;
  void* handle = dlopen(kCurlLibrary, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* reason = dlerror();
    lib.error = std::string("cannot load libcurl: ") + (reason ? reason : kCurlLibrary);
    return lib;
  }
  CurlAPI& api = lib.api;
  bool ok = resolve(handle, "curl_global_init", api.globalInit, lib.error) &&
            resolve(handle, "curl_easy_init", api.easyInit, lib.error) &&
            resolve(handle, "curl_easy_setopt", api.easySetopt, lib.error) &&
            resolve(handle, "curl_easy_perform", api.easyPerform, lib.error) &&
            resolve(handle, "curl_easy_getinfo", api.easyGetinfo, lib.error) &&
            resolve(handle, "curl_easy_reset", api.easyReset, lib.error) &&
            resolve(handle, "curl_easy_cleanup", api.easyCleanup, lib.error) &&
            resolve(handle, "curl_easy_strerror", api.easyStrerror, lib.error) &&
            resolve(handle, "curl_slist_append", api.slistAppend, lib.error) &&
            resolve(handle, "curl_slist_free_all", api.slistFreeAll, lib.error);
  if (ok && api.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
    lib.error = "cannot initialise libcurl";
  }
  return lib;
}

// Loaded once, at the first request. The TLS library registers its exit handler while this is
// initialised, so this (and the pool below, made after it) is torn down before that handler
// runs.
const CurlLibrary& curlLibrary() {
  static const CurlLibrary lib = loadCurl();
  return lib;
}

// Idle easy handles, most recently used last, so a sequential request gets the handle (and the
// open connection) of the one before it.
class HandlePool {
 public:
  explicit HandlePool(const CurlAPI& api) : api_(api) {}
  ~HandlePool() {
    for (CURL* handle : idle_) api_.easyCleanup(handle);
  }
  HandlePool(const HandlePool&) = delete;
  HandlePool& operator=(const HandlePool&) = delete;

  CURL* take() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!idle_.empty()) {
        CURL* handle = idle_.back();
        idle_.pop_back();
        return handle;
      }
    }
    return api_.easyInit();
  }

  void give(CURL* handle) {
    api_.easyReset(handle);  // drops this request's options; keeps the live connections
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (idle_.size() < kMaxIdle) {
        idle_.push_back(handle);
        return;
      }
    }
    api_.easyCleanup(handle);
  }

 private:
  static constexpr std::size_t kMaxIdle = 16;
  const CurlAPI& api_;
  std::mutex mutex_;
  std::vector<CURL*> idle_;
};

HandlePool& handlePool(const CurlAPI& api) {
  static HandlePool pool(api);
  return pool;
}

// An easy handle for the length of one transfer.
class Lease {
 public:
  explicit Lease(HandlePool& pool) : pool_(pool), handle_(pool.take()) {}
  ~Lease() {
    if (handle_ != nullptr) pool_.give(handle_);
  }
  Lease(const Lease&) = delete;
  Lease& operator=(const Lease&) = delete;
  CURL* get() const { return handle_; }

 private:
  HandlePool& pool_;
  CURL* handle_;
};

// A body beyond this is refused: an answer that never ends must not grow the process without
// bound. The platform's largest answers (logs, metrics) are a few megabytes.
constexpr curl_off_t kMaxBodyBytes = curl_off_t{64} << 20;

// What the callbacks of one transfer write into.
struct Received {
  std::string body;
  bool bodyTooLarge = false;
  // Between a status line and the blank line that ends its header block; libcurl reports a
  // header line it will not hold as "out of memory".
  bool inHeader = true;
};

size_t appendBody(char* data, size_t size, size_t count, void* target) {
  auto* received = static_cast<Received*>(target);
  const size_t bytes = size * count;
  if (static_cast<curl_off_t>(received->body.size() + bytes) > kMaxBodyBytes) {
    received->bodyTooLarge = true;
    return 0;  // anything but `bytes` ends the transfer
  }
  received->body.append(data, bytes);
  return bytes;
}

size_t noteHeader(char* data, size_t size, size_t count, void* target) {
  auto* received = static_cast<Received*>(target);
  std::string_view line(data, size * count);
  if (line.rfind("HTTP/", 0) == 0) received->inHeader = true;
  if (line == "\r\n" || line == "\n") received->inHeader = false;
  return size * count;
}

const char* nonEmptyEnv(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : nullptr;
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

class CurlTransport : public Transport {
 public:
  Result<HTTPResponse> RoundTrip(HTTPRequest request) override {
    auto failure = [&](const std::string& cause) {
      return fail(methodWord(request.method) + " \"" + request.url + "\": " + cause);
    };

    std::string scheme = schemeOf(request.url);
    if (scheme != "http" && scheme != "https") {
      return failure("unsupported protocol scheme \"" + scheme + "\"");
    }

    // A line break in a header (an API key pasted with its newline, say) would let the value
    // add headers of its own.
    for (const auto& [name, value] : request.headers) {
      if (name.empty() || name.find_first_of(":\r\n", 0) != std::string::npos ||
          name.find('\0') != std::string::npos) {
        return failure("invalid header field name \"" + name + "\"");
      }
      if (value.find_first_of("\r\n", 0) != std::string::npos ||
          value.find('\0') != std::string::npos) {
        return failure("invalid header field value for \"" + name + "\"");
      }
    }

    const CurlLibrary& lib = curlLibrary();
    if (!lib.error.empty()) return failure(lib.error);
    const CurlAPI& api = lib.api;

    // Declared before the lease: the handle points at all three until it goes back to the pool.
    char errorText[CURL_ERROR_SIZE] = {0};
    Received received;
    auto freeList = [&api](curl_slist* list) { api.slistFreeAll(list); };
    std::unique_ptr<curl_slist, decltype(freeList)> headers(nullptr, freeList);
    Lease lease(handlePool(api));
    CURL* curl = lease.get();
    if (curl == nullptr) return failure("cannot create a libcurl handle");

    api.easySetopt(curl, CURLOPT_ERRORBUFFER, errorText);
    api.easySetopt(curl, CURLOPT_URL, request.url.c_str());
    api.easySetopt(curl, CURLOPT_NOSIGNAL, 1L);
    api.easySetopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    api.easySetopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    api.easySetopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    api.easySetopt(curl, CURLOPT_TCP_KEEPALIVE, 1L);
    if (const char* file = nonEmptyEnv("SSL_CERT_FILE")) {
      api.easySetopt(curl, CURLOPT_CAINFO, file);
    } else if (const char* bundle = nonEmptyEnv("CURL_CA_BUNDLE")) {
      api.easySetopt(curl, CURLOPT_CAINFO, bundle);
    }
    if (const char* dir = nonEmptyEnv("SSL_CERT_DIR")) api.easySetopt(curl, CURLOPT_CAPATH, dir);
    if (request.timeout) {
      api.easySetopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout->count()));
    }

    if (request.method == "GET") {
      api.easySetopt(curl, CURLOPT_HTTPGET, 1L);
      // Release endpoints may move; a GET carries nothing that a redirect could leak.
      api.easySetopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
      api.easySetopt(curl, CURLOPT_MAXREDIRS, 10L);
      api.easySetopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    } else if (request.method == "HEAD") {
      api.easySetopt(curl, CURLOPT_NOBODY, 1L);
    } else {
      if (request.method != "POST") {
        api.easySetopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
      }
      api.easySetopt(curl, CURLOPT_POST, 1L);
      api.easySetopt(curl, CURLOPT_POSTFIELDS, request.body.data());
      api.easySetopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                     static_cast<curl_off_t>(request.body.size()));
    }

    // A request that must arrive at most once gets a connection of its own, opened for it and
    // closed after it: libcurl resends only what it wrote on a reused connection.
    if (!request.repeatable && request.method != "GET" && request.method != "HEAD") {
      api.easySetopt(curl, CURLOPT_FRESH_CONNECT, 1L);
      api.easySetopt(curl, CURLOPT_FORBID_REUSE, 1L);
    }

    // Only the headers of the request; libcurl's own "Accept" and "Expect" are dropped (the
    // latter would cost a round trip on larger bodies).
    auto addHeader = [&](const std::string& line) {
      if (curl_slist* list = api.slistAppend(headers.get(), line.c_str())) {
        headers.release();
        headers.reset(list);
      }
    };
    for (const auto& [name, value] : request.headers) {
      addHeader(value.empty() ? name + ";" : name + ": " + value);
    }
    if (request.header("Accept") == nullptr) addHeader("Accept:");
    if (request.header("Expect") == nullptr) addHeader("Expect:");
    api.easySetopt(curl, CURLOPT_HTTPHEADER, headers.get());

    api.easySetopt(curl, CURLOPT_WRITEFUNCTION, &appendBody);
    api.easySetopt(curl, CURLOPT_WRITEDATA, &received);
    api.easySetopt(curl, CURLOPT_HEADERFUNCTION, &noteHeader);
    api.easySetopt(curl, CURLOPT_HEADERDATA, &received);
    // Refuses an announced length at once, before any of it is read.
    api.easySetopt(curl, CURLOPT_MAXFILESIZE_LARGE, kMaxBodyBytes);

    CURLcode code = api.easyPerform(curl);
    if (received.bodyTooLarge || code == CURLE_FILESIZE_EXCEEDED) {
      return failure("response body larger than 64 MiB");
    }
    if (code == CURLE_OUT_OF_MEMORY && received.inHeader) {
      return failure("response header too large");
    }
    if (code != CURLE_OK) {
      std::string cause = errorText;
      while (!cause.empty() && std::isspace(static_cast<unsigned char>(cause.back()))) {
        cause.pop_back();
      }
      if (cause.empty()) cause = api.easyStrerror(code);
      return failure(cause);
    }
    long status = 0;
    api.easyGetinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    HTTPResponse response;
    response.status = static_cast<int>(status);
    response.body = std::move(received.body);
    return response;
  }
};

}  // namespace

TransportPtr DefaultTransport() {
  static const TransportPtr transport = std::make_shared<CurlTransport>();
  return transport;
}

}  // namespace orvex::sys
