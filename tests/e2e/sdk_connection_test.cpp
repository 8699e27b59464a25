// Connections of the curl transport against the emulator over plain HTTP/1.1.
//
// At-most-once delivery: a connection kept alive by an earlier request dies while a request is
// on it (the emulator's drop fault). A read may be sent again; a mutation, a command run in a
// container or an OAuth POST must not. Concurrency: requests beyond the per-host cap of
// parallel connections wait.
#include <functional>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "sdk/client.h"
#include "sdk/records.h"
#include "support/concurrent.h"
#include "support/emulator.h"
#include "sys/http.h"

namespace orvex::testsupport {
namespace {

// What a request sent at most once fails with when its connection dies under it.
const std::string kNoAnswer =
    "no answer came (Empty reply from server); not sent again, as the platform may have "
    "carried it out";

class SDKConnectionTest : public EmulatorTest {
 protected:
  sdk::Client client() const {
    return sdk::NewClient({.apiKey = emulator().apiKey(), .endpoint = emulator().graphqlUrl()});
  }
  int recorded(const std::string& query) const {
    return static_cast<int>(emulator().control("GET", "requests?" + query).size());
  }
};

// A mutation, and a query that runs a command in a container, must not reach the platform twice.
TEST_F(SDKConnectionTest, MutationOnADroppedConnectionIsSentOnceAndFails) {
  const struct {
    const char* operation;
    std::function<Status(const sdk::Client&)> send;
  } cases[] = {
      {"createProject",
       [](const sdk::Client& c) -> Status {
         auto created = c.CreateProject("once", "demo");
         if (!created) return fail(created.error());
         return {};
       }},
      {"execService",
       [](const sdk::Client& c) -> Status {
         auto ran = c.Exec({.name = "api"}, {.workspace = "demo", .project = "backend"},
                           "./migrate --apply");
         if (!ran) return fail(ran.error());
         return {};
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.operation);
    sdk::Client shared = client();
    ASSERT_TRUE(shared.ListWorkspaces());  // leaves a kept-alive connection behind
    emulator().injectFault({{"operation", c.operation}, {"drop", true}, {"times", 1}});

    Status sent = c.send(shared);
    ASSERT_FALSE(sent);
    EXPECT_EQ(sent.error().message(), "Post \"" + emulator().graphqlUrl() + "\": " + kNoAnswer);
    EXPECT_EQ(recorded(std::string("operation=") + c.operation), 1);
  }
}

// Refusing libcurl's resend is what keeps a mutation at most once, so it need not pay for a
// connection of its own: it rides the one the query before it left open.
TEST_F(SDKConnectionTest, MutationRidesTheKeptAliveConnection) {
  sdk::Client shared = client();
  emulator().control("DELETE", "counters");
  ASSERT_TRUE(shared.ListWorkspaces());
  ASSERT_TRUE(shared.CreateProject("reused", "demo"));
  ASSERT_TRUE(shared.ListWorkspaces());
  EXPECT_EQ(emulator().control("GET", "counters")["connections"], 1);
}

TEST_F(SDKConnectionTest, OAuthCodeExchangeOnADroppedConnectionIsSentOnce) {
  const std::string base = emulator().url();
  sys::HTTPRequest earlier;
  earlier.url = base + "/repos/brimlab/cli/releases/latest";
  ASSERT_TRUE(sys::DefaultTransport()->RoundTrip(earlier));
  emulator().injectFault({{"path", "/oauth/token"}, {"drop", true}, {"times", 1}});

  sys::HTTPRequest exchange;  // as the login sends it: no mark, so not repeatable
  exchange.method = "POST";
  exchange.url = base + "/oauth/token";
  exchange.setHeader("Content-Type", "application/x-www-form-urlencoded");
  exchange.body = "grant_type=authorization_code&code=one-use";
  auto answered = sys::DefaultTransport()->RoundTrip(exchange);
  ASSERT_FALSE(answered);
  EXPECT_EQ(answered.error().message(), "Post \"" + exchange.url + "\": " + kNoAnswer);
  EXPECT_EQ(recorded("path=/oauth/token"), 1);
}

// The other side: a query may be repeated, and libcurl's resend on a fresh connection saves it.
// This also shows the fault reaches a reused connection, which the tests above rely on.
TEST_F(SDKConnectionTest, QueryOnADroppedConnectionIsResentAndSucceeds) {
  sdk::Client shared = client();
  ASSERT_TRUE(shared.ListWorkspaces());
  emulator().injectFault({{"operation", "listProjects"}, {"drop", true}, {"times", 1}});

  auto projects = shared.ListProjects("demo");
  ASSERT_TRUE(projects) << projects.error().message();
  EXPECT_EQ(recorded("operation=listProjects"), 2);
}

TEST_F(SDKConnectionTest, ConcurrentRequestsStayWithinThePerHostCap) {
  sdk::Client shared = client();
  constexpr int kThreads = 30;
  emulator().injectFault(
      {{"operation", "listWorkspaces"}, {"latencyMs", 200}, {"times", kThreads}});

  std::vector<std::string> failures = callAtOnce(kThreads, [&]() -> std::string {
    auto result = shared.ListWorkspaces();
    return result ? "" : result.error().message();
  });
  for (const auto& failure : failures) EXPECT_EQ(failure, "");

  sys::Json counters = emulator().counters();
  EXPECT_EQ(counters["protocols"]["http/1.1"], kThreads);
  const int opened = counters["connections"].get<int>();
  EXPECT_GE(opened, 1);
  EXPECT_LE(opened, 6);

  // Sequential requests afterwards use the connections already open.
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(shared.ListWorkspaces());
  EXPECT_EQ(emulator().counters()["connections"], opened);
}

}  // namespace
}  // namespace orvex::testsupport
