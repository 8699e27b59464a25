// Failure texts of the curl transport: without a server, or against a small loopback server
// that misbehaves in ways the emulator does not. They name the method, the URL and the cause.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <utility>

#include <gtest/gtest.h>

#include "sys/http.h"
#include "sys/thread.h"

namespace orvex::sys {
namespace {

// A socket bound to a free loopback port, listening when `backlog` is given, and the port.
std::pair<int, int> loopbackSocket(std::optional<int> backlog) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  if (backlog) listen(fd, *backlog);
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  return {fd, ntohs(address.sin_port)};
}

// A loopback port with nothing listening on it.
int closedPort() {
  auto [fd, port] = loopbackSocket(std::nullopt);
  close(fd);
  return port;
}

// Answers the first connection on a loopback port: reads the request head, then lets `answer`
// write to the socket. Writes fail quietly once the client has hung up.
class RawServer {
 public:
  explicit RawServer(std::function<void(int fd)> answer) {
    std::tie(listener_, port_) = loopbackSocket(1);
    thread_ = std::thread([this, answer = std::move(answer)] {
      pollfd ready{listener_, POLLIN, 0};
      if (poll(&ready, 1, 10000) != 1) return;
      int fd = accept(listener_, nullptr, nullptr);
      std::string head;
      char buffer[4096];
      while (head.find("\r\n\r\n") == std::string::npos) {
        ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        head.append(buffer, static_cast<size_t>(n));
      }
      answer(fd);
      close(fd);
    });
  }
  ~RawServer() {
    thread_.join();
    close(listener_);
  }
  RawServer(const RawServer&) = delete;
  RawServer& operator=(const RawServer&) = delete;

  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/big"; }

  // Writes all of `data`; false once the peer is gone.
  static bool send(int fd, const std::string& data) {
    for (size_t sent = 0; sent < data.size();) {
      ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return false;
      sent += static_cast<size_t>(n);
    }
    return true;
  }

 private:
  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
};

constexpr size_t kMiB = size_t{1} << 20;

TEST(CurlTransportTest, OversizedAnswersFailWithWhatWasTooLarge) {
  const std::string chunk(kMiB, 'x');
  char chunkSize[32];
  snprintf(chunkSize, sizeof chunkSize, "%zx\r\n", chunk.size());
  const struct {
    const char* name;
    std::function<void(int fd)> answer;
    std::string cause;
  } cases[] = {
      {"endless chunked body",
       [&](int fd) {
         if (!RawServer::send(fd, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n")) return;
         while (RawServer::send(fd, chunkSize + chunk + "\r\n")) {
         }
       },
       "response body larger than 64 MiB"},
      {"announced length over the cap",
       [](int fd) {
         RawServer::send(fd, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(64 * kMiB + 1) +
                                 "\r\n\r\n");
       },
       "response body larger than 64 MiB"},
      {"1 MB header line",
       [](int fd) {
         RawServer::send(fd, "HTTP/1.1 200 OK\r\nX-Big: " + std::string(kMiB, 'h') +
                                 "\r\nContent-Length: 0\r\n\r\n");
       },
       "response header too large"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RawServer server(c.answer);
    HTTPRequest request;
    request.url = server.url();
    auto response = DefaultTransport()->RoundTrip(request);
    ASSERT_FALSE(response);
    EXPECT_EQ(response.error().message(), "Get \"" + server.url() + "\": " + c.cause);
  }
}

// A request may ask for a smaller limit: an answer known to be small that is not fails early.
TEST(CurlTransportTest, ARequestsOwnBodyLimit) {
  const struct {
    std::string head;
    size_t bodyBytes;
    std::size_t limit;
    std::string cause;  // "" for success
  } cases[] = {
      {"Content-Length: " + std::to_string(kMiB + 1), kMiB + 1, kMiB,
       "response body larger than 1 MiB"},
      {"Transfer-Encoding: chunked", 3 * kMiB, kMiB, "response body larger than 1 MiB"},
      {"Content-Length: 1000", 1000, 999, "response body larger than 999 bytes"},
      {"Content-Length: 1000", 1000, 1000, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.head + " limit " + std::to_string(c.limit));
    bool chunked = c.head.find("chunked") != std::string::npos;
    RawServer server([&](int fd) {
      if (!RawServer::send(fd, "HTTP/1.1 200 OK\r\n" + c.head + "\r\n\r\n")) return;
      std::string body(c.bodyBytes, 'z');
      if (chunked) {
        char size[32];
        snprintf(size, sizeof size, "%zx\r\n", body.size());
        RawServer::send(fd, size + body + "\r\n0\r\n\r\n");
      } else {
        RawServer::send(fd, body);
      }
    });
    HTTPRequest request;
    request.url = server.url();
    request.maxBodyBytes = c.limit;
    auto response = DefaultTransport()->RoundTrip(request);
    if (c.cause.empty()) {
      ASSERT_TRUE(response) << response.error().message();
      EXPECT_EQ(response->body.size(), c.bodyBytes);
    } else {
      ASSERT_FALSE(response);
      EXPECT_EQ(response.error().message(), "Get \"" + server.url() + "\": " + c.cause);
    }
  }
}

TEST(CurlTransportTest, BodyOfExactlyTheCapArrivesWhole) {
  RawServer server([](int fd) {
    std::string head =
        "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(64 * kMiB) + "\r\n\r\n";
    if (!RawServer::send(fd, head)) return;
    const std::string block(kMiB, 'y');
    for (int i = 0; i < 64 && RawServer::send(fd, block); ++i) {
    }
  });
  HTTPRequest request;
  request.url = server.url();
  auto response = DefaultTransport()->RoundTrip(request);
  ASSERT_TRUE(response) << response.error().message();
  EXPECT_EQ(response->status, 200);
  EXPECT_EQ(response->body.size(), 64 * kMiB);
}

TEST(CurlTransportTest, URLWithoutHTTPSchemeIsRefusedBeforeSending) {
  for (const auto& [url, scheme] :
       {std::pair{"api.example.com/graphql", ""}, std::pair{"ftp://example.com/graphql", "ftp"},
        std::pair{"file:///etc/passwd", "file"}}) {
    HTTPRequest request;
    request.method = "POST";
    request.url = url;
    auto response = DefaultTransport()->RoundTrip(request);
    ASSERT_FALSE(response);
    EXPECT_EQ(response.error().message(),
              std::string("Post \"") + url + "\": unsupported protocol scheme \"" + scheme + "\"");
  }
}

TEST(CurlTransportTest, RefusedConnectionNamesMethodURLAndCause) {
  HTTPRequest request;
  request.method = "POST";
  request.url = "http://127.0.0.1:" + std::to_string(closedPort()) + "/graphql";
  request.body = "{}";
  auto response = DefaultTransport()->RoundTrip(request);
  ASSERT_FALSE(response);
  const std::string& text = response.error().message();
  const std::string prefix = "Post \"" + request.url + "\": ";
  EXPECT_EQ(text.rfind(prefix, 0), 0u) << text;
  EXPECT_NE(text.find("onnect"), std::string::npos) << text;

  request.method = "GET";
  response = DefaultTransport()->RoundTrip(request);
  ASSERT_FALSE(response);
  EXPECT_EQ(response.error().message().rfind("Get \"" + request.url + "\": ", 0), 0u);
}

// What the caller of a request in flight got when the program ended under it, printed by an
// exit handler that runs after the transport's own.
std::mutex gEndMutex;
std::condition_variable gEndChanged;
std::optional<std::string> gEndAnswer;

void printEndAnswer() {
  std::unique_lock<std::mutex> lock(gEndMutex);
  gEndChanged.wait_for(lock, std::chrono::seconds(5), [] { return gEndAnswer.has_value(); });
  std::fprintf(stderr, "caller got: %s\n", gEndAnswer.value_or("nothing").c_str());
}

// Starts a request to a server that never answers and ends the program once the request has
// arrived whole.
[[noreturn]] void endWithARequestInFlight() {
  std::atexit(printEndAnswer);  // before the transport's first use: runs after its end
  auto [listener, port] = loopbackSocket(1);
  HTTPRequest request;
  request.method = "GET";
  request.url = "http://127.0.0.1:" + std::to_string(port) + "/slow";
  std::thread([request] {
    auto response = DefaultTransport()->RoundTrip(request);
    std::lock_guard<std::mutex> lock(gEndMutex);
    gEndAnswer = response ? "an answer" : response.error().message();
    gEndChanged.notify_all();
  }).detach();
  pollfd ready{listener, POLLIN, 0};
  if (poll(&ready, 1, 10000) != 1) std::exit(2);
  int fd = accept(listener, nullptr, nullptr);
  std::string head;
  char buffer[4096];
  while (head.find("\r\n\r\n") == std::string::npos) {
    ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) std::exit(3);
    head.append(buffer, static_cast<size_t>(n));
  }
  std::exit(0);
}

// The program ends while a request waits for a server that never answers: the exit does not
// wait for the server, and the request's caller gets a failure that says why.
TEST(CurlTransportDeathTest, ARequestInFlightIsAbandonedWhenTheProgramEnds) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a child with no transport made yet
  // What the abandoned transfer holds is never freed, by design: under LeakSanitizer the
  // child would turn that into a failed exit whenever the I/O thread had allocated some
  // (libcrypto's per-thread state, say) by then. The child, started afresh, checks no leaks.
  const char* sanitizerOptions = std::getenv("ASAN_OPTIONS");
  const bool hadOptions = sanitizerOptions != nullptr;
  const std::string saved = hadOptions ? sanitizerOptions : "";
  setenv("ASAN_OPTIONS", (saved.empty() ? "" : saved + ":").append("detect_leaks=0").c_str(), 1);
  EXPECT_EXIT(endWithARequestInFlight(), ::testing::ExitedWithCode(0),
              "caller got: Get \"http://127\\.0\\.0\\.1:[0-9]+/slow\": abandoned as the "
              "program ends");
  if (hadOptions) {
    setenv("ASAN_OPTIONS", saved.c_str(), 1);
  } else {
    unsetenv("ASAN_OPTIONS");
  }
}

// With no thread to be had for the transfers, a request fails as the program's own failure
// (sys::LocalFailure), which nothing above takes for a word from the server.
[[noreturn]] void requestWithoutThreads() {
  RefuseThreads refused;
  HTTPRequest request;
  request.url = "http://127.0.0.1:" + std::to_string(closedPort()) + "/x";
  auto response = DefaultTransport()->RoundTrip(request);
  if (response) std::exit(2);
  std::fprintf(stderr, "failed: %s; local: %d\n", response.error().message().c_str(),
               response.error().detail<LocalFailure>() != nullptr);
  std::exit(0);
}

TEST(CurlTransportDeathTest, NoThreadForTheTransfersIsTheProgramsOwnFailure) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a child with no transport made yet
  EXPECT_EXIT(requestWithoutThreads(), ::testing::ExitedWithCode(0),
              "failed: Get \"http://127\\.0\\.0\\.1:[0-9]+/x\": cannot start a thread for the "
              "transfers; local: 1");
}

TEST(CurlTransportTest, HeaderWithALineBreakIsRefusedBeforeSending) {
  HTTPRequest request;
  request.method = "POST";
  request.url = "http://127.0.0.1:" + std::to_string(closedPort()) + "/graphql";
  request.setHeader("Authorization", "Bearer orx_live_key\r\nX-Injected: 1");
  auto response = DefaultTransport()->RoundTrip(request);
  ASSERT_FALSE(response);
  EXPECT_EQ(response.error().message(),
            "Post \"" + request.url + "\": invalid header field value for \"Authorization\"");

  request.headers = {{"Bad\nName", "x"}};
  response = DefaultTransport()->RoundTrip(request);
  ASSERT_FALSE(response);
  EXPECT_EQ(response.error().message(),
            "Post \"" + request.url + "\": invalid header field name \"Bad\nName\"");
}

// libcurl refuses a request head over its limit as "out of memory", which would read as the
// answer's fault; headers past the transport's own limit are refused before anything is sent,
// naming the largest. Headers of exactly that limit, with a body libcurl adds to the head, go.
TEST(CurlTransportTest, HeadersTooLargeToSendAreRefusedBeforeSending) {
  const std::size_t limit = kMaxRequestHeaderBytes;
  HTTPRequest request;
  request.method = "POST";
  request.url = "http://127.0.0.1:" + std::to_string(closedPort()) + "/graphql";
  request.setHeader("Authorization", "Bearer " + std::string(kMiB, 'k'));
  auto response = DefaultTransport()->RoundTrip(request);
  ASSERT_FALSE(response);
  EXPECT_EQ(response.error().message(),
            "Post \"" + request.url + "\": request header \"Authorization\" too large to send (" +
                std::to_string(kMiB + 24) + " bytes; a request's headers hold at most 960 KiB)");

  request.headers = {{"X-A", std::string(limit / 2, 'a')},
                     {"X-B", std::string(limit / 2 + 1, 'b')}};
  response = DefaultTransport()->RoundTrip(request);
  ASSERT_FALSE(response);
  EXPECT_NE(response.error().message().find("request header \"X-B\" too large to send"),
            std::string::npos)
      << response.error().message();

  RawServer server([](int fd) {
    RawServer::send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
  });
  request.url = server.url();
  request.headers = {{"X-Fill", std::string(limit - 10, 'f')}};
  request.body = std::string(60 << 10, 'b');
  response = DefaultTransport()->RoundTrip(request);
  ASSERT_TRUE(response) << response.error().message();
  EXPECT_EQ(response->body, "ok");
}

TEST(CurlLoadFailureTest, OneLineWithTheLoadersReasonWhenShortAndThePackagesToInstall) {
  const std::string missing = "libcurl.so.4: cannot open shared object file: No such file";
  const std::string longReason(161, 'x');
  const struct {
    std::string reason;
    std::string expectedStart;
  } cases[] = {
      {missing, "libcurl could not be loaded (" + missing + "); "},
      {"", "libcurl could not be loaded; "},
      {longReason, "libcurl could not be loaded; "},
      {"first line\nsecond line", "libcurl could not be loaded; "},
  };
  for (const auto& c : cases) {
    const std::string text = CurlLoadFailure(c.reason);
    EXPECT_EQ(text.rfind(c.expectedStart, 0), 0u) << text;
    EXPECT_EQ(text.find('\n'), std::string::npos) << text;
#ifndef __APPLE__
    EXPECT_NE(text.find("libcurl4 on Debian and Ubuntu, libcurl on Fedora and Alpine"),
              std::string::npos)
        << text;
#endif
  }
}

TEST(HTTPRequestTest, SetHeaderReplacesWithoutRegardToCase) {
  HTTPRequest request;
  request.setHeader("content-type", "text/plain");
  request.setHeader("X-Orvex-Client", "orvex-cli");
  request.setHeader("Content-Type", "application/json");
  ASSERT_EQ(request.headers.size(), 2u);
  EXPECT_EQ(request.headers[1].first, "Content-Type");
  ASSERT_NE(request.header("CONTENT-TYPE"), nullptr);
  EXPECT_EQ(*request.header("CONTENT-TYPE"), "application/json");
  EXPECT_EQ(request.header("Accept"), nullptr);
}

}  // namespace
}  // namespace orvex::sys
