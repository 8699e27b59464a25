// Client methods: one command run inside a running service.
#include "sdk/client.h"

namespace orvex::sdk {

// A command that fails inside the service is no failure here: its exit code says so.
Result<ExecResult> Client::Exec(const ServiceRef& service, const Scope& scope,
                                const std::string& command) const {
  return execService(gql_, optStr(service.id), optStr(service.name), command, optStr(scope.project),
                     optStr(scope.workspace))
      .map([](ExecServiceData&& data) { return std::move(data.ServiceExec); });
}

}  // namespace orvex::sdk
