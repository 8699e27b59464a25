// The commands' JSON output, instantiated here once for every type a command prints: the JSON
// library is then compiled into this file instead of into each command's.
#include <map>
#include <string>
#include <vector>

#include "cmd/command.h"
#include "sdk/client.h"
#include "sys/json.h"
#include "term/print_json.h"

namespace orvex::cmd {

// Writes a value as JSON to the run's output stream and passes the writer's result to orFatal, so
// a failed write is not ignored. The template body stands here, and the explicit instantiations
// below emit the functions that other sources link against; it has to come before them. A command
// that prints a new type needs its own line here, or a call that sees just the declaration
// compiles and then fails to link. A record and a vector of that record are separate
// instantiations: listing sdk::Project does not cover std::vector<sdk::Project>.
template <typename T>
void printJSON(const Context& ctx, const T& value) {
  orFatal(term::printJSON(ctx.out(), value));
}

// Documents the commands build themselves.
template void printJSON(const Context&, const sys::Json&);
// Instantiating one specialisation twice is ill-formed, so this line requires sys::Json to be a
// distinct type and not an alias of nlohmann::json.
template void printJSON(const Context&, const nlohmann::json&);

// Records as the platform answers them, alone or listed.
template void printJSON(const Context&, const sdk::AddDomainResult&);
template void printJSON(const Context&, const sdk::CreateRepoResult&);
template void printJSON(const Context&, const sdk::CreateServiceResult&);
template void printJSON(const Context&, const sdk::DeleteServiceResult&);
template void printJSON(const Context&, const sdk::ExecResult&);
template void printJSON(const Context&, const sdk::GetRepoTokenResult&);
template void printJSON(const Context&, const sdk::LogsResult&);
template void printJSON(const Context&, const sdk::Project&);
template void printJSON(const Context&, const sdk::ReadChatResult&);
template void printJSON(const Context&, const sdk::RemoveDomainResult&);
template void printJSON(const Context&, const sdk::SendChatResult&);
template void printJSON(const Context&, const sdk::Service&);
// Used by the metrics command for its JSON output.
template void printJSON(const Context&, const sdk::ServiceMetrics&);
template void printJSON(const Context&, const sdk::Template&);
template void printJSON(const Context&, const sdk::TemplateDeployResult&);
template void printJSON(const Context&, const sdk::UpdateServiceResult&);
template void printJSON(const Context&, const sdk::Workspace&);
template void printJSON(const Context&, const sdk::WorkspaceInvite&);
template void printJSON(const Context&, const sdk::ZoneRecord&);
template void printJSON(const Context&, const std::vector<sdk::DNSZone>&);
template void printJSON(const Context&, const std::vector<sdk::EnvVar>&);
template void printJSON(const Context&, const std::vector<sdk::Project>&);
template void printJSON(const Context&, const std::vector<sdk::Service>&);
template void printJSON(const Context&, const std::vector<sdk::Template>&);
template void printJSON(const Context&, const std::vector<sdk::Workspace>&);
template void printJSON(const Context&, const std::vector<sdk::WorkspaceInvite>&);
template void printJSON(const Context&, const std::vector<sdk::WorkspaceMember>&);
template void printJSON(const Context&, const std::vector<sdk::ZoneRecord>&);

}  // namespace orvex::cmd
