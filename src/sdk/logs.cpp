// Client methods: build and runtime logs of a service.
#include "sdk/client.h"

namespace orvex::sdk {

Pending<LogsResult> Client::StartGetLogs(const LogsInput& input) const {
  return getServiceLogs(gql_, input).map([](GetServiceLogsData&& data) {
    return std::move(data.ServiceLogs);
  });
}

Result<LogsResult> Client::GetLogs(const LogsInput& input) const {
  return StartGetLogs(input).get();
}

}  // namespace orvex::sdk
