// Connections of the curl transport against the emulator over plain HTTP/1.1.
//
// At-most-once delivery: a connection kept alive by an earlier request dies while a request is
// on it (the emulator's drop fault). A query may be sent again; a mutation or an OAuth POST
// must not.
#include <string>

#include <gtest/gtest.h>

#include "sdk/client.h"
#include "support/emulator.h"
#include "sys/http.h"

namespace orvex::testsupport {
namespace {

class SDKConnectionTest : public EmulatorTest {
 protected:
  sdk::Client client() const {
    return sdk::NewClient(emulator().apiKey(), emulator().graphqlUrl(), "", nullptr);
  }
  int recorded(const std::string& query) const {
    return static_cast<int>(emulator().control("GET", "requests?" + query).size());
  }
};

TEST_F(SDKConnectionTest, MutationOnADroppedConnectionIsSentOnceAndFails) {
  sdk::Client shared = client();
  ASSERT_TRUE(shared.ListWorkspaces());  // leaves a kept-alive connection behind
  emulator().injectFault({{"operation", "createProject"}, {"drop", true}, {"times", 1}});

  auto created = shared.CreateProject("once", "demo");
  ASSERT_FALSE(created);
  EXPECT_EQ(created.error().message(),
            "Post \"" + emulator().graphqlUrl() + "\": Empty reply from server");
  EXPECT_EQ(recorded("operation=createProject"), 1);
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
  EXPECT_EQ(answered.error().message(), "Post \"" + exchange.url + "\": Empty reply from server");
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

}  // namespace
}  // namespace orvex::testsupport
