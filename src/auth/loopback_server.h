// A minimal HTTP/1.1 server on the loopback interface, for the one redirect a browser makes
// back to the program at the end of a login. One route; every other path gets 404. Each
// connection carries one request and is closed after the answer.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "auth/url.h"
#include "sys/error.h"

namespace orvex::auth {

struct LoopbackRequest {
  std::string method;
  std::string path;  // decoded
  QueryParams query;
};

struct LoopbackResponse {
  int status = 200;
  std::string contentType = "text/html";
  std::string body;
};

// What a complete request head asks of a server whose one route is `route`.
struct RequestHead {
  // 200: `request` goes to the handler. Otherwise the refusal: 400 (a malformed request line,
  // target or escape), 404 (another path) or 505 (neither HTTP/1.1 nor HTTP/1.0). Any method
  // on the route is a request for its page.
  int status = 200;
  // The method is set once the request line and version are acceptable; path and query only
  // with status 200.
  LoopbackRequest request;
};

// Parses the head of a request, from its request line up to the blank line that ends it; the
// header fields are not looked at. Never fails: a malformed head is a refusal.
RequestHead parseRequestHead(std::string_view head, std::string_view route);

// Called on the connection's own thread; may run for several requests at once.
using LoopbackHandler = std::function<LoopbackResponse(const LoopbackRequest&)>;

class LoopbackServer {
  struct Token {};

 public:
  // Binds 127.0.0.1 on a port the system chooses and starts listening. Nothing is served
  // until serve().
  static Result<std::unique_ptr<LoopbackServer>> listen();

  LoopbackServer(Token, int listenFd, int wakeRead, int wakeWrite, int port);  // see listen()
  ~LoopbackServer();                                                           // shutdown()
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  int port() const { return port_; }

  // Starts accepting on a thread of its own. Every request for exactly `path` goes to
  // `handler` (HEAD gets only the head of its answer); other paths get 404 without calling it.
  void serve(std::string path, LoopbackHandler handler);

  // Stops accepting and waits for every thread. Requests already begun, or waiting to be
  // accepted, get up to a second to arrive whole and are answered; connections that have sent
  // nothing are closed. Safe to call more than once.
  void shutdown();

  // Limits, adjustable before serve() (tests use small ones).
  size_t maxHeadBytes = 16 * 1024;
  int readTimeoutMillis = 10'000;
  size_t maxConnections = 32;

 private:
  static constexpr std::chrono::milliseconds kIdleGrace{100};
  static constexpr std::chrono::milliseconds kRequestGrace{1000};

  void acceptLoop();
  bool acceptOne();  // false when nothing could be accepted
  void handleConnection(int fd);
  void reapFinished();

  struct Connection {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };

  int listenFd_;
  int wakeRead_;
  int wakeWrite_;
  int port_;
  std::string path_;
  LoopbackHandler handler_;
  std::thread acceptThread_;
  std::mutex mutex_;
  std::vector<Connection> connections_;
  std::atomic<bool> stopping_{false};
  bool stopped_ = false;
};

}  // namespace orvex::auth
