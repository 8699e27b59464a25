/*
 * Builds clients and adds the key to their requests. NewClient fills in the defaults, wraps the
 * transport in authTransport and hands it to the GraphQL client, so operations need not handle the
 * key. optStr and optInt turn empty arguments into absent ones.
 */
#include "sdk/client.h"

#include <stdexcept>
#include <utility>

#include "build_settings.h"

namespace orvex::sdk {

std::optional<std::string> optStr(const std::string& text) {
  if (text.empty()) return std::nullopt;
  return text;
}

std::optional<std::int64_t> optInt(std::int64_t number) {
  // A literal 0 cannot be sent through here: a limit of 0 becomes null, while 5 stays 5.
  if (number == 0) return std::nullopt;
  return number;
}

Result<sys::HTTPResponse> authTransport::RoundTrip(sys::HTTPRequest request) {
  request.setHeader("Authorization", "Bearer " + apiKey_);
  return base_->RoundTrip(std::move(request));
}

sys::PendingResponse authTransport::Start(sys::HTTPRequest request) {
  // Start does not pass through RoundTrip, so it must set the header itself or its requests would
  // carry no key.
  request.setHeader("Authorization", "Bearer " + apiKey_);
  return base_->Start(std::move(request));
}

Client NewClient(ClientOptions options) {
  // Checked before anything is built, since an empty key would give a header of just "Bearer ".
  if (options.apiKey.empty()) throw std::invalid_argument("orvex: APIKey is required");
  sys::TransportPtr httpClient =
      options.httpClient ? std::move(options.httpClient) : sys::DefaultTransport();
  auto transport = std::make_shared<authTransport>(options.apiKey, std::move(httpClient));
  GraphQLClient gql(options.endpoint.empty() ? settings::kDefaultAPIURL : options.endpoint,
                    std::move(transport));
  return Client(std::move(gql),
                options.execURL.empty() ? settings::kDefaultExecURL : options.execURL);
}

}  // namespace orvex::sdk
