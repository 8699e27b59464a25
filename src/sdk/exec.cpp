// Client methods: one command run inside a running service.
#include "sdk/client.h"

namespace orvex::sdk {

// A command that fails inside the service is no failure here: its exit code says so.
Result<ExecResult> Client::Exec(const std::string& serviceId, const std::string& serviceName,
                                const std::string& projectSlug, const std::string& workspaceSlug,
                                const std::string& command) const {
  return execService(gql_, optStr(serviceId), optStr(serviceName), command, optStr(projectSlug),
                     optStr(workspaceSlug))
      .map([](ExecServiceData&& data) { return std::move(data.ServiceExec); });
}

}  // namespace orvex::sdk
