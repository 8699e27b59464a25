// Failure texts of the curl transport that need no server: they name the method, the URL and
// the cause.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "sys/http.h"

namespace orvex::sys {
namespace {

// A loopback port with nothing listening on it.
int closedPort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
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
