// Client methods: build and runtime logs of a service.
#include "sdk/client.h"

namespace orvex::sdk {

Result<LogsResult> Client::GetLogs(const LogsInput& input) const {
  return getServiceLogs(gql_, input).map([](GetServiceLogsData&& data) {
    return std::move(data.ServiceLogs);
  });
}

}  // namespace orvex::sdk
