// The service family's shared pieces: the lookup of a service by name in the configured
// workspace and project, the ports as the terminal views show them, and the one address shown
// for a service. Deploy, secrets, logs, metrics and the detail view build on these.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cmd/context.h"
#include "sdk/records/services.h"
#include "sys/error.h"

namespace orvex::sdk {
class Client;  // sdk/client.h
}

namespace orvex::cmd {

// One port of a service as the views show it.
struct endpointPort {
  std::string name;
  std::string port;
  std::string protocol;
  std::string visibility;
  std::string internalEndpoint;
  std::string publicEndpoint;
};

std::vector<endpointPort> orvexServicePorts(const std::vector<sdk::ServicePort>& ports);

// The public endpoint of the first port that is exactly "public" with exactly `protocol`;
// empty when none has one.
std::string firstPublicEndpointByProtocol(const std::vector<endpointPort>& ports,
                                          const std::string& protocol);

// The one address shown for a service: its custom domain over https, else a public HTTP
// endpoint, else a public TCP one, else any port's public endpoint; empty when there is none.
std::string preferredServiceEndpoint(const std::vector<endpointPort>& ports,
                                     std::string_view customDomain);

// The first service named exactly `name` in the configured workspace and project (empty ones
// are sent as null). A missing service is no error here: callers say what fits them.
Result<std::optional<sdk::Service>> findServiceWithClientE(const Context& ctx,
                                                           const sdk::Client& client,
                                                           const std::string& name);
// As above; a failed request ends the run with its text.
std::optional<sdk::Service> findServiceWithClient(const Context& ctx, const sdk::Client& client,
                                                  const std::string& name);
// As above with a client of its own.
std::optional<sdk::Service> findService(const Context& ctx, const std::string& name);

// Whether any option of the one-service view is in force on `command` (the `service` command
// or another that declares the same flags): --env, --template, a build-log count above 0
// (--build-logs, or --deploy-logs when that is 0), a runtime-log count above 0, a non-blank
// --metrics, or any log filter. A flag the command lacks counts as not given.
bool hasInspectFlags(const cli::Command& command);

// The listing of one workspace and project (the table, or the platform's list as JSON).
void listServicesForWorkspace(Context& ctx, const sdk::Client& client, const std::string& workspace,
                              const std::string& project);
// The listing across every workspace of the user, one request after the other.
void listAllServices(Context& ctx, const sdk::Client& client);
// The commands to try next, printed after a listing.
void serviceHints(Context& ctx);

}  // namespace orvex::cmd
