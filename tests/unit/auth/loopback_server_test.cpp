#include "auth/loopback_server.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <new>
#include <thread>

#include "loopback_client.h"
#include "sys/thread.h"

namespace orvex::auth {
namespace {

using namespace std::chrono_literals;
using testing::bodyOf;
using testing::get;
using testing::sendRaw;

class LoopbackServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto listened = LoopbackServer::listen();
    ASSERT_TRUE(listened) << listened.error().message();
    server = std::move(*listened);
  }
  void serve() {
    server->serve("/callback", [this](const LoopbackRequest& request) {
      std::lock_guard<std::mutex> lock(mutex);
      seen.push_back(request);
      return LoopbackResponse{200, "text/html", "<p>" + firstValue(request.query, "code") + "</p>"};
    });
  }
  std::vector<LoopbackRequest> requests() {
    std::lock_guard<std::mutex> lock(mutex);
    return seen;
  }

  std::unique_ptr<LoopbackServer> server;
  std::mutex mutex;
  std::vector<LoopbackRequest> seen;
};

TEST_F(LoopbackServerTest, ListensOnAnEphemeralLoopbackPort) {
  EXPECT_GT(server->port(), 0);
  EXPECT_LT(server->port(), 65536);
}

TEST_F(LoopbackServerTest, ServesTheRouteWithDecodedQuery) {
  serve();
  std::string answer = get(server->port(), "/callback?code=a%2Fb+c&state=s%3D1&code=second");
  EXPECT_EQ(answer.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << answer;
  EXPECT_NE(answer.find("\r\nContent-Type: text/html\r\n"), std::string::npos);
  EXPECT_NE(answer.find("\r\nConnection: close\r\n"), std::string::npos);
  EXPECT_NE(answer.find("\r\nContent-Length: 12\r\n"), std::string::npos);
  EXPECT_EQ(bodyOf(answer), "<p>a/b c</p>");
  auto got = requests();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].method, "GET");
  EXPECT_EQ(got[0].path, "/callback");
  QueryParams want = {{"code", "a/b c"}, {"state", "s=1"}, {"code", "second"}};
  EXPECT_EQ(got[0].query, want);
}

TEST_F(LoopbackServerTest, OtherPathsAndMethodsNeverReachTheHandler) {
  serve();
  struct Case {
    std::string request;
    std::string statusLine;
  };
  const std::vector<Case> cases = {
      {"GET /favicon.ico HTTP/1.1\r\n\r\n", "HTTP/1.1 404 Not Found"},
      {"GET /callback/?code=x HTTP/1.1\r\n\r\n", "HTTP/1.1 404 Not Found"},
      {"GET /Callback?code=x HTTP/1.1\r\n\r\n", "HTTP/1.1 404 Not Found"},
      {"GET / HTTP/1.1\r\n\r\n", "HTTP/1.1 404 Not Found"},
      {"GET /callback?code=x\r\n\r\n", "HTTP/1.1 400 Bad Request"},
      {"GET  /callback HTTP/1.1\r\n\r\n", "HTTP/1.1 400 Bad Request"},
      {"GET callback HTTP/1.1\r\n\r\n", "HTTP/1.1 400 Bad Request"},
      {"GET /call%zzback HTTP/1.1\r\n\r\n", "HTTP/1.1 400 Bad Request"},
      {"GET /callback HTTP/2.0\r\n\r\n", "HTTP/1.1 505"},
  };
  for (const Case& c : cases) {
    std::string answer = sendRaw(server->port(), c.request);
    EXPECT_EQ(answer.rfind(c.statusLine, 0), 0u) << c.request << "\n" << answer;
    EXPECT_NE(answer.find("Connection: close"), std::string::npos);
  }
  EXPECT_TRUE(requests().empty());
}

// Whatever reaches the callback route is answered with its page, so the browser shows it.
TEST_F(LoopbackServerTest, AnyMethodOnTheRouteGetsThePage) {
  serve();
  std::string answer =
      sendRaw(server->port(), "POST /callback?code=p HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc");
  EXPECT_EQ(answer.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << answer;
  EXPECT_EQ(bodyOf(answer), "<p>p</p>");
  ASSERT_EQ(requests().size(), 1u);
  EXPECT_EQ(requests()[0].method, "POST");
}

// A second callback racing the first still gets its page while the server shuts down: one
// whose request is under way, and one still waiting in the backlog.
TEST_F(LoopbackServerTest, RequestsRacingTheShutdownAreAnswered) {
  serve();
  int begun = testing::connectLoopback(server->port());
  ASSERT_GE(begun, 0);
  const std::string line = "GET /callback?code=late HTTP/1.1\r\n";
  ::send(begun, line.data(), line.size(), MSG_NOSIGNAL);
  std::this_thread::sleep_for(50ms);  // picked up, head not yet complete
  std::thread stopper([&] { server->shutdown(); });
  std::this_thread::sleep_for(100ms);
  ::send(begun, "\r\n", 2, MSG_NOSIGNAL);
  std::string answer = testing::readAll(begun);
  ::close(begun);
  stopper.join();
  EXPECT_EQ(answer.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << answer;
  EXPECT_EQ(bodyOf(answer), "<p>late</p>");
}

TEST_F(LoopbackServerTest, AcceptsHeadAbsoluteFormAndBareLineFeeds) {
  serve();
  std::string head = sendRaw(server->port(), "HEAD /callback?code=h HTTP/1.1\r\n\r\n");
  EXPECT_EQ(head.rfind("HTTP/1.1 200 OK", 0), 0u);
  EXPECT_EQ(bodyOf(head), "");
  std::string absolute =
      sendRaw(server->port(), "GET http://127.0.0.1/callback?code=abs HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_EQ(bodyOf(absolute), "<p>abs</p>");
  std::string lenient = sendRaw(server->port(), "GET /callback?code=lf HTTP/1.0\n\n");
  EXPECT_EQ(bodyOf(lenient), "<p>lf</p>");
  EXPECT_EQ(requests().size(), 3u);
}

TEST(ParseRequestHeadTest, DecodesTheRouteAndDropsTheFragment) {
  RequestHead parsed =
      parseRequestHead("HEAD /cb%2Fx?code=a+b&state=s#frag HTTP/1.1\r\nHost: h\r\n\r\n", "/cb/x");
  EXPECT_EQ(parsed.status, 200);
  EXPECT_EQ(parsed.request.method, "HEAD");
  EXPECT_EQ(parsed.request.path, "/cb/x");
  EXPECT_EQ(parsed.request.query, (QueryParams{{"code", "a b"}, {"state", "s"}}));
}

TEST(ParseRequestHeadTest, RefusalsAndTheMethodTheyKeep) {
  struct Case {
    std::string head;
    int status;
    std::string method;  // kept for a HEAD answer without a body
  };
  const std::vector<Case> cases = {
      {"", 400, ""},
      {"\r\n\r\n", 400, ""},
      {"GET /cb HTTP/1.1 extra\r\n\r\n", 400, ""},
      {"HEAD /cb HTTP/0.9\r\n\r\n", 505, ""},
      {"HEAD /other HTTP/1.1\r\n\r\n", 404, "HEAD"},
      {"GET http://127.0.0.1 HTTP/1.1\r\n\r\n", 404, "GET"},  // absolute form, no path: "/"
      {"GET *?x HTTP/1.1\r\n\r\n", 400, "GET"},
      {"GET /c%b HTTP/1.1\r\n\r\n", 400, "GET"},
  };
  for (const Case& c : cases) {
    RequestHead parsed = parseRequestHead(c.head, "/cb");
    EXPECT_EQ(parsed.status, c.status) << c.head;
    EXPECT_EQ(parsed.request.method, c.method) << c.head;
    EXPECT_EQ(parsed.request.path, "") << c.head;
  }
  // Any method on the route is a request for its page.
  RequestHead other = parseRequestHead("DELETE /cb HTTP/1.0\n\n", "/cb");
  EXPECT_EQ(other.status, 200);
  EXPECT_EQ(other.request.method, "DELETE");
}

TEST_F(LoopbackServerTest, RefusesAnOversizedHeadAndDropsASilentClient) {
  server->maxHeadBytes = 1024;
  server->readTimeoutMillis = 200;
  serve();
  std::string big =
      "GET /callback?code=x HTTP/1.1\r\nX-Fill: " + std::string(4000, 'a') + "\r\n\r\n";
  EXPECT_EQ(sendRaw(server->port(), big).rfind("HTTP/1.1 431", 0), 0u);

  int fd = testing::connectLoopback(server->port());
  ASSERT_GE(fd, 0);
  ::send(fd, "GET /callback?code=slow", 23, MSG_NOSIGNAL);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(testing::readAll(fd), "");  // closed without an answer after the read timeout
  EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
  ::close(fd);
  EXPECT_TRUE(requests().empty());
}

TEST_F(LoopbackServerTest, RequestsInParallelAreAllAnswered) {
  serve();
  // An idle connection (as browsers open speculatively) must not hold up the real request.
  int idle = testing::connectLoopback(server->port());
  ASSERT_GE(idle, 0);
  std::vector<std::thread> clients;
  std::atomic<int> ok{0};
  for (int i = 0; i < 6; ++i) {
    clients.emplace_back([&, i] {
      if (bodyOf(get(server->port(), "/callback?code=" + std::to_string(i))) ==
          "<p>" + std::to_string(i) + "</p>") {
        ++ok;
      }
    });
  }
  for (auto& client : clients) client.join();
  EXPECT_EQ(ok.load(), 6);
  ::close(idle);
}

TEST_F(LoopbackServerTest, ShutdownIsPromptWithAnIdleConnectionAndStopsListening) {
  serve();
  int idle = testing::connectLoopback(server->port());
  ASSERT_GE(idle, 0);
  std::this_thread::sleep_for(50ms);  // let the server pick the connection up
  int port = server->port();
  auto start = std::chrono::steady_clock::now();
  server->shutdown();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
  EXPECT_EQ(testing::readAll(idle), "");
  ::close(idle);
  EXPECT_EQ(testing::connectLoopback(port), -1);
  server->shutdown();  // a second call is harmless
}

// Never served: shutdown returns at once, a connection left waiting in the backlog is closed
// unanswered, and the port no longer listens.
TEST_F(LoopbackServerTest, ShutdownWithoutServing) {
  int port = server->port();
  int waiting = testing::connectLoopback(port);
  ASSERT_GE(waiting, 0);
  auto start = std::chrono::steady_clock::now();
  server->shutdown();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms);
  EXPECT_EQ(testing::readAll(waiting), "");
  ::close(waiting);
  EXPECT_EQ(testing::connectLoopback(port), -1);
  server->shutdown();  // a second call is harmless
}

// Connections past the cap are closed at once, unanswered; a slot freed is used again.
TEST_F(LoopbackServerTest, ConnectionsPastTheCapAreClosed) {
  server->maxConnections = 2;
  serve();
  int held[2];
  for (int& fd : held) {
    fd = testing::connectLoopback(server->port());
    ASSERT_GE(fd, 0);
    ::send(fd, "GET /callback", 13, MSG_NOSIGNAL);  // begun, never finished
  }
  std::this_thread::sleep_for(100ms);  // both picked up
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(get(server->port(), "/callback?code=over"), "");
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);  // well before the read timeout

  ::close(held[0]);
  std::this_thread::sleep_for(100ms);  // its thread ends
  EXPECT_EQ(bodyOf(get(server->port(), "/callback?code=again")), "<p>again</p>");
  ::close(held[1]);
  ASSERT_EQ(requests().size(), 1u);
}

// No thread, or no memory, for a connection: that one is closed unanswered and the server
// goes on serving.
TEST_F(LoopbackServerTest, AConnectionWithoutAThreadIsClosedAndServingGoesOn) {
  serve();
  for (std::exception_ptr failure : {std::exception_ptr{},  // the system is out of threads
                                     std::make_exception_ptr(std::bad_alloc())}) {
    {
      sys::RefuseThreads refused(failure);
      EXPECT_EQ(get(server->port(), "/callback?code=lost"), "");
    }
    EXPECT_EQ(bodyOf(get(server->port(), "/callback?code=next")), "<p>next</p>");
  }
  EXPECT_EQ(requests().size(), 2u);
}

}  // namespace
}  // namespace orvex::auth
