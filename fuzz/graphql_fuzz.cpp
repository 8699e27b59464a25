// The answer of the platform to one GraphQL operation, through the whole exchange: status,
// envelope, errors and the operation's data record, then the failure text or the record as
// --json prints it. The first byte picks the status, the second the operation; the rest is
// the body.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "sdk/client.h"
#include "sdk/records.h"
#include "sys/json.h"

namespace {

using namespace orvex;

class FixedTransport : public sys::Transport {
 public:
  explicit FixedTransport(sys::HTTPResponse response) : response_(std::move(response)) {}
  Result<sys::HTTPResponse> RoundTrip(sys::HTTPRequest) override { return response_; }

 private:
  sys::HTTPResponse response_;
};

// Mostly 200, since that is where the records are decoded.
int statusFor(std::uint8_t byte) {
  static const int kOthers[] = {400, 401, 403, 404, 422, 429, 500, 502, 503, 0, 199, 999};
  if (byte < 0xC0) return 200;
  return kOthers[byte % (sizeof kOthers / sizeof kOthers[0])];
}

template <typename T>
sys::Json toJson(const T& record) {
  return sys::Json(record);
}
template <typename T>
sys::Json toJson(const std::optional<T>& record) {
  return record ? sys::Json(*record) : sys::Json();
}

template <typename T>
void consume(const Result<T>& result) {
  if (result) {
    (void)sys::encodeJSON(toJson(*result), 2);
  } else {
    (void)result.error().message();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  sys::HTTPResponse response{statusFor(data[0]),
                             std::string(reinterpret_cast<const char*>(data) + 2, size - 2)};
  sdk::Client client =
      sdk::NewClient({.apiKey = "orx_test_key",
                      .endpoint = "http://127.0.0.1/graphql",
                      .transport = std::make_shared<FixedTransport>(std::move(response))});
  switch (data[1] % 6) {
    case 0:
      consume(client.ListServices("ws", "proj"));
      break;
    case 1:
      consume(client.GetLogs(sdk::LogsInput{.ServiceID = "s", .LogType = "RUNTIME"}));
      break;
    case 2:
      consume(client.GetMetrics("s", sdk::kMetricTimeRangeOneHour, 0));
      break;
    case 3:
      consume(client.ReadChat("ws", "", 0, 0));
      break;
    case 4:
      consume(client.ListWorkspaces());
      break;
    default:
      consume(client.GetAccountStatus());
      break;
  }
  return 0;
}
