#include "auth/loopback_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include <fmt/format.h>

#include "sys/thread.h"

namespace orvex::auth {
namespace {

using Clock = std::chrono::steady_clock;

#ifdef MSG_NOSIGNAL
constexpr int kSendFlags = MSG_NOSIGNAL;
#else
constexpr int kSendFlags = 0;  // SO_NOSIGPIPE is set on each socket instead
#endif

void setCloseOnExec(int fd) {
  fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) | FD_CLOEXEC);
}
void setNonBlocking(int fd) {
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

void preventSigpipe([[maybe_unused]] int fd) {
#ifdef SO_NOSIGPIPE
  int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_NOSIGPIPE, &on, sizeof on);
#endif
}

std::string systemError(const std::string& what) {
  return what + ": " + std::strerror(errno);
}

int millisLeft(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

const char* reasonPhrase(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 400:
      return "Bad Request";
    case 404:
      return "Not Found";
    case 431:
      return "Request Header Fields Too Large";
    case 505:
      return "HTTP Version Not Supported";
    default:
      return "Unknown";
  }
}

LoopbackResponse plainResponse(int status, std::string body) {
  return LoopbackResponse{status, "text/plain; charset=utf-8", std::move(body)};
}

// Sends all of `data` before the deadline; false when the peer went away or it took too long.
bool sendAll(int fd, std::string_view data, Clock::time_point deadline) {
  while (!data.empty()) {
    ssize_t n = ::send(fd, data.data(), data.size(), kSendFlags);
    if (n > 0) {
      data.remove_prefix(static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{fd, POLLOUT, 0};
      int left = millisLeft(deadline);
      if (left == 0) return false;
      if (::poll(&p, 1, left) < 0 && errno != EINTR) return false;
      continue;
    }
    return false;
  }
  return true;
}

struct RequestLine {
  std::string method;
  std::string target;
  std::string version;
};

bool parseRequestLine(std::string_view head, RequestLine& line) {
  size_t end = head.find('\n');
  std::string_view first = head.substr(0, end);
  if (!first.empty() && first.back() == '\r') first.remove_suffix(1);
  size_t sp1 = first.find(' ');
  if (sp1 == std::string_view::npos) return false;
  size_t sp2 = first.find(' ', sp1 + 1);
  if (sp2 == std::string_view::npos || first.find(' ', sp2 + 1) != std::string_view::npos) {
    return false;
  }
  line.method = std::string(first.substr(0, sp1));
  line.target = std::string(first.substr(sp1 + 1, sp2 - sp1 - 1));
  line.version = std::string(first.substr(sp2 + 1));
  return !line.method.empty() && !line.target.empty();
}

// The end of the request head ("\r\n\r\n", or "\n\n" from lenient clients), or npos.
size_t headEnd(const std::string& head) {
  size_t crlf = head.find("\r\n\r\n");
  size_t lf = head.find("\n\n");
  return std::min(crlf, lf);
}

}  // namespace

RequestHead parseRequestHead(std::string_view head, std::string_view route) {
  RequestHead parsed;
  RequestLine line;
  if (!parseRequestLine(head, line)) {
    parsed.status = 400;
    return parsed;
  }
  if (line.version != "HTTP/1.1" && line.version != "HTTP/1.0") {
    parsed.status = 505;
    return parsed;
  }
  parsed.request.method = line.method;
  std::string_view target = line.target;
  // Absolute form (as sent to proxies): keep only the path and query.
  if (target.substr(0, 7) == "http://") {
    size_t slash = target.find('/', 7);
    target = slash == std::string_view::npos ? std::string_view("/") : target.substr(slash);
  }
  if (target.empty() || target[0] != '/') {
    parsed.status = 400;
    return parsed;
  }
  size_t question = target.find('?');
  auto path = percentDecode(target.substr(0, question), false);
  std::string_view rawQuery =
      question == std::string_view::npos ? std::string_view{} : target.substr(question + 1);
  if (size_t hash = rawQuery.find('#'); hash != std::string_view::npos) {
    rawQuery = rawQuery.substr(0, hash);
  }
  if (!path) {
    parsed.status = 400;
  } else if (*path != route) {
    parsed.status = 404;
  } else {
    // Whatever the method, the route answers with its page, so a browser never shows an
    // error for the callback.
    parsed.request.path = std::move(*path);
    parsed.request.query = parseQuery(rawQuery);
  }
  return parsed;
}

Result<std::unique_ptr<LoopbackServer>> LoopbackServer::listen() {
  const std::string where = "listen tcp 127.0.0.1:0";
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return fail(systemError(where));
  setCloseOnExec(fd);
  setNonBlocking(fd);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = 0;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd, 16) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    auto error = fail(systemError(where));
    ::close(fd);
    return error;
  }
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) {
    auto error = fail(systemError(where));
    ::close(fd);
    return error;
  }
  setCloseOnExec(pipeFds[0]);
  setCloseOnExec(pipeFds[1]);
  return std::make_unique<LoopbackServer>(Token{}, fd, pipeFds[0], pipeFds[1],
                                          ntohs(address.sin_port));
}

LoopbackServer::LoopbackServer(Token, int listenFd, int wakeRead, int wakeWrite, int port)
    : listenFd_(listenFd), wakeRead_(wakeRead), wakeWrite_(wakeWrite), port_(port) {}

LoopbackServer::~LoopbackServer() {
  shutdown();
}

void LoopbackServer::serve(std::string path, LoopbackHandler handler) {
  path_ = std::move(path);
  handler_ = std::move(handler);
  acceptThread_ = std::thread([this] { acceptLoop(); });
}

void LoopbackServer::shutdown() {
  if (stopped_) return;
  stopped_ = true;
  stopping_ = true;
  // The pipe is never read, so once written it wakes every poll that includes it.
  ssize_t ignored = ::write(wakeWrite_, "x", 1);
  (void)ignored;
  if (acceptThread_.joinable()) acceptThread_.join();
  std::vector<Connection> connections;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    connections.swap(connections_);
  }
  for (auto& connection : connections) connection.thread.join();
  ::close(listenFd_);
  ::close(wakeRead_);
  ::close(wakeWrite_);
}

void LoopbackServer::reapFinished() {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto it = connections_.begin(); it != connections_.end();) {
    if (it->done->load()) {
      it->thread.join();
      it = connections_.erase(it);
    } else {
      ++it;
    }
  }
}

void LoopbackServer::acceptLoop() {
  while (!stopping_) {
    pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents != 0) break;
    if ((fds[0].revents & POLLIN) == 0) continue;
    acceptOne();
  }
  // Shutting down: a request that raced the first one (a second callback) may already wait in
  // the backlog; it gets its answer rather than a reset.
  for (size_t i = 0; i < maxConnections; ++i) {
    pollfd pending{listenFd_, POLLIN, 0};
    if (::poll(&pending, 1, 0) <= 0 || (pending.revents & POLLIN) == 0) return;
    if (!acceptOne()) return;
  }
}

bool LoopbackServer::acceptOne() {
  int fd = ::accept(listenFd_, nullptr, nullptr);
  if (fd < 0) {
    // Out of descriptors and similar: back off instead of spinning on a ready listener.
    if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK && errno != ECONNABORTED) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  setCloseOnExec(fd);
  setNonBlocking(fd);
  preventSigpipe(fd);
  reapFinished();
  std::lock_guard<std::mutex> lock(mutex_);
  if (connections_.size() >= maxConnections) {
    ::close(fd);
    return true;
  }
  // Whatever fails here (no thread to be had, no memory) closes this one connection: the
  // client sees it closed, and the server goes on with the next.
  try {
    auto done = std::make_shared<std::atomic<bool>>(false);
    // Room first: once the thread runs, keeping it must not fail.
    connections_.reserve(connections_.size() + 1);
    connections_.push_back(Connection{sys::startThread([this, fd, done] {
                                        handleConnection(fd);
                                        done->store(true);
                                      }),
                                      done});
  } catch (...) {
    ::close(fd);
  }
  return true;
}

void LoopbackServer::handleConnection(int fd) {
  auto deadline = Clock::now() + std::chrono::milliseconds(readTimeoutMillis);
  bool graceSet = false;
  std::string head;
  char buffer[4096];
  bool complete = false;
  bool tooLarge = false;
  while (!complete) {
    size_t end = headEnd(head);
    if (end != std::string::npos && end <= maxHeadBytes) {
      complete = true;
      break;
    }
    if (end != std::string::npos || head.size() >= maxHeadBytes) {
      tooLarge = true;
      break;
    }
    // Shutting down: a request that has begun gets a moment to arrive whole and be answered; a
    // connection that has sent nothing (a browser's speculative one) is closed at once.
    if (stopping_ && !graceSet) {
      graceSet = true;
      deadline = std::min(deadline, Clock::now() + (head.empty() ? kIdleGrace : kRequestGrace));
    }
    int left = millisLeft(deadline);
    if (left == 0) break;
    pollfd fds[2] = {{fd, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
    int ready = ::poll(fds, graceSet ? 1 : 2, left);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;                           // timeout or error
    if (!graceSet && fds[1].revents != 0) continue;  // shutting down: set the grace above
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n > 0) {
      head.append(buffer, static_cast<size_t>(n));
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
      break;
    }
  }
  if (!complete && !tooLarge) {
    ::close(fd);
    return;
  }

  LoopbackResponse response;
  bool headOnly = false;
  if (tooLarge) {
    response = plainResponse(431, "431 Request Header Fields Too Large\n");
  } else {
    RequestHead parsed = parseRequestHead(head, path_);
    headOnly = parsed.request.method == "HEAD";
    switch (parsed.status) {
      case 200:
        response = handler_(parsed.request);
        break;
      case 404:
        response = plainResponse(404, "404 page not found\n");
        break;
      case 505:
        response = plainResponse(505, "505 HTTP Version Not Supported\n");
        break;
      default:
        response = plainResponse(400, "400 Bad Request\n");
    }
  }

  std::string out = fmt::format(
      "HTTP/1.1 {} {}\r\nContent-Type: {}\r\nContent-Length: {}\r\nCache-Control: no-store\r\n"
      "X-Content-Type-Options: nosniff\r\nConnection: close\r\n\r\n",
      response.status, reasonPhrase(response.status), response.contentType, response.body.size());
  if (!headOnly) out += response.body;
  const auto writeDeadline = Clock::now() + std::chrono::milliseconds(readTimeoutMillis);
  if (sendAll(fd, out, writeDeadline)) {
    // Lingering close: signal the end of the answer, then read what the client may still send
    // so that closing does not reset the connection before the client has read the answer.
    ::shutdown(fd, SHUT_WR);
    const auto drainDeadline = Clock::now() + std::chrono::milliseconds(500);
    while (true) {
      int left = millisLeft(drainDeadline);
      if (left == 0) break;
      pollfd drain{fd, POLLIN, 0};  // bounded by its own deadline, also while shutting down
      int ready = ::poll(&drain, 1, left);
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) break;
      ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) break;
    }
  }
  ::close(fd);
}

}  // namespace orvex::auth
