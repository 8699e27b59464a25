/*
 * Builds a Client whose requests pass through a layer that adds the API key before they reach the
 * underlying transport. NewClient stacks that layer on the caller's transport or the default one
 * and fills empty addresses from the build settings. Both ways of sending check the key's length
 * first, so an oversized key fails before the base transport is called.
 */
#include "sdk/client.h"

#include <optional>
#include <stdexcept>
#include <utility>

#include "build_settings.h"

namespace orvex::sdk {

// The text is copied, so the result may outlive the view.
std::optional<std::string> optStr(std::string_view text) {
  if (text.empty()) return std::nullopt;
  return std::string(text);
}

std::optional<std::int64_t> optInt(std::int64_t number) {
  if (number == 0) return std::nullopt;
  return number;
}

namespace {

// A key too long for a request's headers fails at once: said as the key, not as a header.
std::optional<Error> keyTooLong(const std::string& apiKey) {
  // Counts the header's fixed text without the terminating NUL: 24 bytes, line ending included.
  constexpr std::size_t kHeaderText = sizeof("Authorization: Bearer \r\n") - 1;
  if (apiKey.size() + kHeaderText <= sys::kMaxRequestHeaderBytes) return std::nullopt;
  return localFailure("the API key is too long to send (" + std::to_string(apiKey.size()) +
                      " bytes)");
}

}  // namespace

Result<sys::HTTPResponse> authTransport::RoundTrip(sys::HTTPRequest request) {
  if (std::optional<Error> tooLong = keyTooLong(apiKey_)) return fail(std::move(*tooLong));
  request.setHeader("Authorization", "Bearer " + apiKey_);
  return base_->RoundTrip(std::move(request));
}

sys::PendingResponse authTransport::Start(sys::HTTPRequest request) {
  if (std::optional<Error> tooLong = keyTooLong(apiKey_)) {
    // The failure travels inside the pending response, since Start has no separate error return.
    return sys::PendingResponse(fail(std::move(*tooLong)));
  }
  request.setHeader("Authorization", "Bearer " + apiKey_);
  return base_->Start(std::move(request));
}

Client NewClient(ClientOptions options) {
  // Checked before the options are moved from or a transport is chosen.
  if (options.apiKey.empty()) throw std::invalid_argument("orvex: APIKey is required");
  sys::TransportPtr base =
      options.transport ? std::move(options.transport) : sys::DefaultTransport();
  auto transport = std::make_shared<authTransport>(options.apiKey, std::move(base));
  GraphQLClient gql(options.endpoint.empty() ? settings::kDefaultAPIURL : options.endpoint,
                    std::move(transport));
  return Client(std::move(gql),
                options.execURL.empty() ? settings::kDefaultExecURL : options.execURL);
}

}  // namespace orvex::sdk
