// The service lookup and the rule that picks the one address shown for a service.
#include <gtest/gtest.h>

#include "cmd/fatal.h"
#include "cmd/services.h"
#include "support/in_process.h"

namespace orvex::cmd {
namespace {

endpointPort port(const char* protocol, const char* visibility, const char* publicEndpoint) {
  return {.name = "p",
          .port = "80",
          .protocol = protocol,
          .visibility = visibility,
          .internalEndpoint = "svc.internal:80",
          .publicEndpoint = publicEndpoint};
}

TEST(PreferredServiceEndpointTest, FirstRuleThatYieldsWins) {
  struct Case {
    const char* label;
    std::vector<endpointPort> ports;
    std::string customDomain;
    std::string expected;
  };
  const Case cases[] = {
      {"custom domain beats public http",
       {port("http", "public", "https://a.example")},
       "api.example.com",
       "https://api.example.com"},
      {"http beats an earlier tcp",
       {port("tcp", "public", "tcp.example:5432"), port("http", "public", "https://h.example")},
       "",
       "https://h.example"},
      {"tcp when no public http has one",
       {port("http", "public", ""), port("tcp", "public", "tcp.example:5432")},
       "",
       "tcp.example:5432"},
      {"private port only when nothing public",
       {port("http", "private", "https://private.example")},
       "",
       "https://private.example"},
      {"exact words: Public and HTTP fall to the last rule, first in order",
       {port("HTTP", "public", "https://upper.example"),
        port("http", "Public", "https://cap.example")},
       "",
       "https://upper.example"},
      {"nothing at all", {port("http", "public", "")}, "", ""},
      {"no ports", {}, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(preferredServiceEndpoint(c.ports, c.customDomain), c.expected);
  }
}

using ServiceLookupTest = testsupport::InProcessTest;

sys::Json serviceList(std::initializer_list<std::pair<const char*, const char*>> services) {
  sys::Json nodes = sys::Json::array();
  for (auto [id, name] : services) nodes.push_back({{"id", id}, {"name", name}});
  return {{"serviceList", {{"nodes", nodes}}}};
}

TEST_F(ServiceLookupTest, TakesTheFirstExactNameInTheConfiguredScope) {
  std::istringstream in;
  std::ostringstream out, err;
  Context ctx(in, out, err);
  ctx.transport = platform;
  ctx.resolvedConfig.APIKey = kKey;
  ctx.resolvedConfig.APIURL = "http://127.0.0.1:1/graphql";

  // Nothing configured: no workspace is put in, both are sent as null.
  platform->respondTo("listServices", {{"ws", nullptr}, {"proj", nullptr}},
                      serviceList({{"s1", "API"}, {"s2", "api"}, {"s3", "api"}}));
  Result<std::optional<sdk::Service>> found = findServiceWithClientE(ctx, ctx.newClient(), "api");
  ASSERT_TRUE(found) << found.error().message();
  ASSERT_TRUE(found->has_value());
  EXPECT_EQ((*found)->ID, "s2");

  ctx.resolvedConfig.Workspace = "team";
  ctx.resolvedConfig.Project = "web";
  platform->respondTo("listServices", {{"ws", "team"}, {"proj", "web"}},
                      serviceList({{"s1", "api"}}));
  found = findServiceWithClientE(ctx, ctx.newClient(), "missing");
  ASSERT_TRUE(found);
  EXPECT_FALSE(found->has_value());

  platform->respondError("listServices", "workspace not found");
  found = findServiceWithClientE(ctx, ctx.newClient(), "api");
  ASSERT_FALSE(found);
  EXPECT_EQ(found.error().message(), "input: workspace not found\n");
  platform->respondError("listServices", "workspace not found");
  EXPECT_THROW(findService(ctx, "api"), Failure);
}

}  // namespace
}  // namespace orvex::cmd
