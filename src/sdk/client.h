// The platform SDK's handle. A Client sends every operation to one GraphQL endpoint with one API
// key; it never prints, retries or time-limits, and returns each failure unchanged. A Client is
// immutable after NewClient and safe to use from several threads at once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sdk/graphql_client.h"
#include "sdk/pending.h"
#include "sys/error.h"
#include "sys/http.h"

namespace orvex::sdk {

// The records the methods take and return, by name only: a file includes the headers of the
// areas it uses (sdk/records/<area>.h), so that a change to one area rebuilds only its users.
struct AccountStatus;
struct AddDomainResult;
struct CreateRepoInput;
struct CreateRepoResult;
struct CreateServiceInput;
struct CreateServiceResult;
struct DNSZone;
struct DeleteSecretsInput;
struct DeleteServiceResult;
struct ExecResult;
struct GetRepoTokenResult;
struct LogsInput;
struct LogsResult;
struct Project;
struct ReadChatResult;
struct RemoveDomainResult;
struct SendChatResult;
struct Service;
struct ServiceMetrics;
struct SetSecretsInput;
struct Template;
struct TemplateDeployInput;
struct TemplateDeployResult;
struct TemplateInstance;
struct UpdateServiceInput;
struct UpdateServiceResult;
struct UsageBillBreakdown;
struct Workspace;
struct WorkspaceInvite;
struct WorkspaceMember;
struct ZoneRecord;

// Empty text is no value (sent as JSON null).
std::optional<std::string> optStr(std::string_view text);
// 0 is no value (sent as JSON null).
std::optional<std::int64_t> optInt(std::int64_t number);

// Sets "Authorization: Bearer <key>" on every request, replacing any earlier value, then hands
// the request to `base`.
class authTransport : public sys::Transport {
 public:
  authTransport(std::string apiKey, sys::TransportPtr base)
      : apiKey_(std::move(apiKey)), base_(std::move(base)) {}
  Result<sys::HTTPResponse> RoundTrip(sys::HTTPRequest request) override;
  sys::PendingResponse Start(sys::HTTPRequest request) override;

 private:
  std::string apiKey_;
  sys::TransportPtr base_;
};

class Client;

struct ClientOptions {
  std::string apiKey{};
  std::string endpoint{};         // empty: the platform's default GraphQL endpoint
  std::string execURL{};          // empty: the default exec endpoint
  sys::TransportPtr transport{};  // null: the process-wide curl transport
};

// Builds a Client. The transport chain is authTransport over `transport`. An empty `apiKey`
// is a programming fault: it throws std::invalid_argument("orvex: APIKey is required")
// (callers check the key first).
Client NewClient(ClientOptions options);

// Where a call applies. Empty fields are sent as null: the platform's default workspace, no
// project.
struct Scope {
  std::string workspace{};  // slug
  std::string project{};    // slug
  std::string projectId{};
};

// A service, by name or by identifier (empty fields are sent as null).
struct ServiceRef {
  std::string name{};
  std::string id{};
};

// A record to add to a DNS zone. A time to live of 0 is sent as null.
struct NewDNSRecord {
  std::string zone{};
  std::string name{};
  std::string type{};
  std::string content{};
  std::int64_t ttl = 0;
};

class Client {
 public:
  const GraphQLClient& gql() const { return gql_; }
  const std::string& ExecBaseURL() const { return execURL_; }

  // Account and billing. An absent record means the platform answered null.
  Result<std::optional<AccountStatus>> GetAccountStatus() const;
  Result<UsageBillBreakdown> GetUsageBillBreakdown(std::string_view workspaceSlug) const;

  // Reads that go out side by side with others: each sends its request and returns at once;
  // the answer is waited for and decoded when the Pending is taken.
  Pending<std::optional<AccountStatus>> StartGetAccountStatus() const;
  Pending<UsageBillBreakdown> StartGetUsageBillBreakdown(std::string_view workspaceSlug) const;
  Pending<std::vector<Workspace>> StartListWorkspaces() const;
  Pending<std::vector<Project>> StartListProjects(std::string_view workspaceSlug) const;
  Pending<LogsResult> StartGetLogs(const LogsInput& input) const;
  Pending<ServiceMetrics> StartGetMetrics(std::string_view serviceId, std::string_view timeRange,
                                          std::int64_t maxDataPoints) const;
  Pending<std::vector<TemplateInstance>> StartListTemplateInstances(
      std::string_view projectSlug, std::string_view projectId,
      std::string_view workspaceSlug) const;

  // Workspaces, members and invites. Workspaces are named by identifier for delete, invite and
  // remove-member, by slug for the member and invite lists.
  Result<std::vector<Workspace>> ListWorkspaces() const;
  Result<Workspace> CreateWorkspace(std::string_view name, std::string_view slug,
                                    std::string_view description) const;
  Status DeleteWorkspace(std::string_view workspaceId) const;
  Result<std::vector<WorkspaceMember>> ListWorkspaceMembers(std::string_view workspaceSlug) const;
  Result<WorkspaceInvite> InviteToWorkspace(std::string_view workspaceId, std::string_view user,
                                            std::string_view role) const;
  Status RemoveWorkspaceMember(std::string_view workspaceId, std::string_view userId) const;
  Result<std::vector<WorkspaceInvite>> ListMyInvites() const;
  Result<std::vector<WorkspaceInvite>> ListWorkspaceInvites(std::string_view workspaceSlug) const;
  Status AcceptInvite(std::string_view inviteId) const;
  Status DeclineInvite(std::string_view inviteId) const;
  Status RevokeInvite(std::string_view inviteId) const;

  // Projects.
  Result<std::vector<Project>> ListProjects(std::string_view workspaceSlug) const;
  Result<Project> CreateProject(std::string_view name, std::string_view workspaceSlug) const;
  Status DeleteProject(std::string_view projectSlug, std::string_view workspaceSlug) const;

  // Services. Empty arguments of DeleteService and ListServices are sent as null.
  Result<CreateServiceResult> CreateService(const CreateServiceInput& input) const;
  Result<UpdateServiceResult> UpdateService(const UpdateServiceInput& input) const;
  Result<DeleteServiceResult> DeleteService(const ServiceRef& service, const Scope& scope) const;
  Result<std::vector<Service>> ListServices(std::string_view workspaceSlug,
                                            std::string_view projectSlug) const;

  // Repositories.
  Result<CreateRepoResult> CreateRepo(const CreateRepoInput& input) const;
  Result<GetRepoTokenResult> GetRepoToken(std::string_view name, std::string_view host,
                                          std::string_view workspaceSlug) const;

  // Templates.
  Result<std::vector<Template>> ListTemplates(std::string_view search) const;
  Result<TemplateDeployResult> DeployTemplate(const TemplateDeployInput& input) const;
  Result<std::vector<TemplateInstance>> ListTemplateInstances(std::string_view projectSlug,
                                                              std::string_view projectId,
                                                              std::string_view workspaceSlug) const;

  // DNS and custom domains. A time to live of 0 is sent as null.
  Result<std::vector<DNSZone>> ListDNSZones(std::string_view workspaceSlug) const;
  Result<std::vector<ZoneRecord>> ListDNSRecords(std::string_view zone,
                                                 std::string_view workspaceSlug) const;
  Result<ZoneRecord> AddDNSRecord(const NewDNSRecord& record, std::string_view workspaceSlug) const;
  Status DeleteDNSRecord(std::string_view zone, std::string_view recordId,
                         std::string_view workspaceSlug) const;
  Result<AddDomainResult> AddDomain(std::string_view serviceName, std::string_view domain,
                                    std::string_view projectSlug,
                                    std::string_view workspaceSlug) const;
  Result<RemoveDomainResult> RemoveDomain(std::string_view serviceName,
                                          std::string_view projectSlug,
                                          std::string_view workspaceSlug) const;

  // Chat. The channel is a project slug; empty means the workspace channel. A cursor or limit
  // of 0 is sent as null.
  Result<SendChatResult> SendChatMessage(std::string_view workspaceSlug, std::string_view channel,
                                         std::string_view content) const;
  Result<ReadChatResult> ReadChat(std::string_view workspaceSlug, std::string_view channel,
                                  std::int64_t cursor, std::int64_t limit) const;

  // Logs, metrics, exec, secrets. 0 data points is sent as null.
  Result<LogsResult> GetLogs(const LogsInput& input) const;
  Result<ServiceMetrics> GetMetrics(std::string_view serviceId, std::string_view timeRange,
                                    std::int64_t maxDataPoints) const;
  Result<ExecResult> Exec(const ServiceRef& service, const Scope& scope,
                          std::string_view command) const;
  Status SetSecrets(const SetSecretsInput& input) const;
  Status DeleteSecrets(const DeleteSecretsInput& input) const;

 private:
  friend Client NewClient(ClientOptions);
  Client(GraphQLClient gql, std::string execURL)
      : gql_(std::move(gql)), execURL_(std::move(execURL)) {}

  GraphQLClient gql_;
  std::string execURL_;
};

}  // namespace orvex::sdk
