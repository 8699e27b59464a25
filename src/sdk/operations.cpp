// Client methods: one per operation, each its variables over the one exchange (sdk/operations.h).
// Empty texts and zeros the header calls absent go out as null (optStr, optInt).
#include "sdk/operations.h"

#include <iterator>

#include "sdk/client.h"
#include "sdk/records.h"

namespace orvex::sdk {

// The list is a copy of the generated array, made once on the first call; C++ guarantees that
// concurrent first calls build it only once. The reference stays good until the statics are
// destroyed at exit.
const std::vector<OperationDocument>& operationDocuments() {
  // Copying an OperationDocument copies its pointers and effect, not the texts, so the entries
  // still point at the strings the array itself refers to.
  static const std::vector<OperationDocument> documents(std::begin(kOperations),
                                                        std::end(kOperations));
  return documents;
}

// ---- Account and billing; an absent account record means the platform answered null ----

Pending<std::optional<AccountStatus>> Client::StartGetAccountStatus() const {
  // Passing no third argument leaves `vars` at nullopt, so the body has no "variables" key at all,
  // which differs from sending an empty object.
  return start<std::optional<AccountStatus>>(gql_, kGetAccountStatusOperation);
}

// Waits by taking the temporary Pending at once. `get` moves the stored function out, so a Pending
// can be taken a single time: a second `get` on the same object would call an empty std::function,
// which throws std::bad_function_call.
Result<std::optional<AccountStatus>> Client::GetAccountStatus() const {
  return StartGetAccountStatus().get();
}

// The variables are built before this returns, and the Pending keeps the response handle and a
// copy of the operation, none of the arguments. Decoding waits until `get`, so a failed exchange
// or an answer that does not fit shows up there.
Pending<UsageBillBreakdown> Client::StartGetUsageBillBreakdown(
    std::string_view workspaceSlug) const {
  // An empty slug keeps its key and gives {"ws": null}; "acme" gives {"ws": "acme"}.
  return start<UsageBillBreakdown>(gql_, kGetUsageBillBreakdownOperation,
                                   variables({{"ws", value(optStr(workspaceSlug))}}));
}

Result<UsageBillBreakdown> Client::GetUsageBillBreakdown(std::string_view workspaceSlug) const {
  return StartGetUsageBillBreakdown(workspaceSlug).get();
}

// ---- Workspaces, members and invites. The boolean answers of the mutations are not passed
// on: success means only that the exchange raised no failure ----

Pending<std::vector<Workspace>> Client::StartListWorkspaces() const {
  return start<std::vector<Workspace>>(gql_, kListWorkspacesOperation);
}

Result<std::vector<Workspace>> Client::ListWorkspaces() const {
  return StartListWorkspaces().get();
}

// Name and slug go out as given, even when empty; just the description has an absent form.
// ("Team", "team", "") is sent as {"name": "Team", "slug": "team", "description": null}.
Result<Workspace> Client::CreateWorkspace(std::string_view name, std::string_view slug,
                                          std::string_view description) const {
  return send<Workspace>(
      gql_, kCreateWorkspaceOperation,
      variables({{"name", name}, {"slug", slug}, {"description", value(optStr(description))}}));
}

// `perform<bool>` decodes the answer and then drops it, so a platform answer of `false` is still a
// success to the caller, while a value that does not decode as a bool is a failure.
Status Client::DeleteWorkspace(std::string_view workspaceId) const {
  return perform<bool>(gql_, kDeleteWorkspaceOperation, variables({{"id", workspaceId}}));
}

Result<std::vector<WorkspaceMember>> Client::ListWorkspaceMembers(
    std::string_view workspaceSlug) const {
  // The slug is sent as it stands: an empty one goes out as "", not as the null that the methods
  // using `optStr` send.
  return send<std::vector<WorkspaceMember>>(gql_, kListWorkspaceMembersOperation,
                                            variables({{"slug", workspaceSlug}}));
}

// Takes the workspace by id, where the listing methods take its slug; both are plain texts, so the
// compiler does not catch a mix-up. An empty role goes out as null.
Result<WorkspaceInvite> Client::InviteToWorkspace(std::string_view workspaceId,
                                                  std::string_view user,
                                                  std::string_view role) const {
  return send<WorkspaceInvite>(
      gql_, kInviteToWorkspaceOperation,
      variables({{"id", workspaceId}, {"user", user}, {"role", value(optStr(role))}}));
}

Status Client::RemoveWorkspaceMember(std::string_view workspaceId, std::string_view userId) const {
  // The keys are the variable names the operation's document declares ("wsId" here, "id" in the
  // neighbouring calls). They are plain strings matched at run time, so renaming one means
  // changing the document with it.
  return perform<bool>(gql_, kRemoveWorkspaceMemberOperation,
                       variables({{"wsId", workspaceId}, {"userId", userId}}));
}

Result<std::vector<WorkspaceInvite>> Client::ListMyInvites() const {
  return send<std::vector<WorkspaceInvite>>(gql_, kListMyInvitesOperation);
}

Result<std::vector<WorkspaceInvite>> Client::ListWorkspaceInvites(
    std::string_view workspaceSlug) const {
  return send<std::vector<WorkspaceInvite>>(gql_, kListWorkspaceInvitesOperation,
                                            variables({{"slug", workspaceSlug}}));
}

// Invites are answered by their own id alone; no workspace is sent. As with the other
// `perform<bool>` calls, the boolean itself is decoded and discarded.
Status Client::AcceptInvite(std::string_view inviteId) const {
  return perform<bool>(gql_, kAcceptInviteOperation, variables({{"id", inviteId}}));
}

Status Client::DeclineInvite(std::string_view inviteId) const {
  return perform<bool>(gql_, kDeclineInviteOperation, variables({{"id", inviteId}}));
}

Status Client::RevokeInvite(std::string_view inviteId) const {
  return perform<bool>(gql_, kRevokeInviteOperation, variables({{"id", inviteId}}));
}

// ---- Projects ----

Pending<std::vector<Project>> Client::StartListProjects(std::string_view workspaceSlug) const {
  // The root field holds a connection record, so that is the type decoded, and `map` then moves
  // its node list out. The function given to `map` runs inside `get`, not here: if the Pending is
  // not taken, it does not run.
  return start<ProjectConnection>(gql_, kListProjectsOperation,
                                  variables({{"ws", value(optStr(workspaceSlug))}}))
      .map([](ProjectConnection&& list) { return std::move(list.Nodes); });
}

Result<std::vector<Project>> Client::ListProjects(std::string_view workspaceSlug) const {
  return StartListProjects(workspaceSlug).get();
}

// An empty workspace slug is left out of the input object rather than sent as null.
Result<Project> Client::CreateProject(std::string_view name, std::string_view workspaceSlug) const {
  // The input record is filled by position and both arguments are string views, so swapping them
  // would still compile and send the slug as the name.
  return send<Project>(gql_, kCreateProjectOperation,
                       variables({{"input", value(CreateProjectInput{name, workspaceSlug})}}));
}

Status Client::DeleteProject(std::string_view projectSlug, std::string_view workspaceSlug) const {
  // Here the project slug is sent as given and the workspace may be absent: ("site", "") becomes
  // {"slug": "site", "ws": null}.
  return perform<bool>(gql_, kDeleteProjectOperation,
                       variables({{"slug", projectSlug}, {"ws", value(optStr(workspaceSlug))}}));
}

// ---- Services ----

Result<CreateServiceResult> Client::CreateService(const CreateServiceInput& input) const {
  // The whole record becomes one JSON object under the single variable "input". It is encoded
  // before the request is sent, so which fields appear, and how empty ones look, is settled by the
  // record's own encoding and not by this method.
  return send<CreateServiceResult>(gql_, kCreateServiceOperation,
                                   variables({{"input", value(input)}}));
}

Result<UpdateServiceResult> Client::UpdateService(const UpdateServiceInput& input) const {
  return send<UpdateServiceResult>(gql_, kUpdateServiceOperation,
                                   variables({{"input", value(input)}}));
}

Result<DeleteServiceResult> Client::DeleteService(const ServiceRef& service,
                                                  const Scope& scope) const {
  // Each part of the reference and scope is made null on its own, so all five keys are present in
  // every request. A service given just by the name "web" goes out with "name": "web" and
  // "serviceId": null; this method does not prefer one over the other.
  return send<DeleteServiceResult>(gql_, kDeleteServiceOperation,
                                   variables({{"name", value(optStr(service.name))},
                                              {"serviceId", value(optStr(service.id))},
                                              {"project", value(optStr(scope.project))},
                                              {"projectId", value(optStr(scope.projectId))},
                                              {"ws", value(optStr(scope.workspace))}}));
}

Result<std::vector<Service>> Client::ListServices(std::string_view workspaceSlug,
                                                  std::string_view projectSlug) const {
  // `send` has already waited, so this `map` works on the finished Result, unlike the deferred one
  // in StartListProjects. It moves the node list out of the decoded connection.
  return send<ServiceConnection>(gql_, kListServicesOperation,
                                 variables({{"ws", value(optStr(workspaceSlug))},
                                            {"proj", value(optStr(projectSlug))}}))
      .map([](ServiceConnection&& list) { return std::move(list.Nodes); });
}

// ---- Repositories and templates ----

Result<CreateRepoResult> Client::CreateRepo(const CreateRepoInput& input) const {
  return send<CreateRepoResult>(gql_, kCreateRepoOperation, variables({{"input", value(input)}}));
}

Result<GetRepoTokenResult> Client::GetRepoToken(std::string_view name, std::string_view host,
                                                std::string_view workspaceSlug) const {
  // The three texts fill the input record by position, in the order name, host, workspace slug;
  // keep that order in step with the record's fields.
  return send<GetRepoTokenResult>(
      gql_, kGetRepoTokenOperation,
      variables({{"input", value(GetRepoTokenInput{name, host, workspaceSlug})}}));
}

Result<std::vector<Template>> Client::ListTemplates(std::string_view search) const {
  // An empty search is sent as null, which is distinct from searching for the empty text.
  return send<std::vector<Template>>(gql_, kListTemplatesOperation,
                                     variables({{"search", value(optStr(search))}}));
}

Result<TemplateDeployResult> Client::DeployTemplate(const TemplateDeployInput& input) const {
  return send<TemplateDeployResult>(gql_, kDeployTemplateOperation,
                                    variables({{"input", value(input)}}));
}

// The project can be given by slug or by id; each is sent under its own key and becomes null when
// empty, with no check here that one of them is set.
Pending<std::vector<TemplateInstance>> Client::StartListTemplateInstances(
    std::string_view projectSlug, std::string_view projectId,
    std::string_view workspaceSlug) const {
  return start<std::vector<TemplateInstance>>(gql_, kListTemplateInstancesOperation,
                                              variables({{"project", value(optStr(projectSlug))},
                                                         {"projectId", value(optStr(projectId))},
                                                         {"ws", value(optStr(workspaceSlug))}}));
}

Result<std::vector<TemplateInstance>> Client::ListTemplateInstances(
    std::string_view projectSlug, std::string_view projectId,
    std::string_view workspaceSlug) const {
  // All three arguments are string views passed on by position, so their order must match the
  // Start method's exactly.
  return StartListTemplateInstances(projectSlug, projectId, workspaceSlug).get();
}

// ---- DNS and custom domains ----

Result<std::vector<DNSZone>> Client::ListDNSZones(std::string_view workspaceSlug) const {
  return send<std::vector<DNSZone>>(gql_, kListDNSZonesOperation,
                                    variables({{"ws", value(optStr(workspaceSlug))}}));
}

Result<std::vector<ZoneRecord>> Client::ListDNSRecords(std::string_view zone,
                                                       std::string_view workspaceSlug) const {
  // The zone goes out as given; the workspace alone turns into null when empty.
  return send<std::vector<ZoneRecord>>(
      gql_, kListDNSRecordsOperation,
      variables({{"zone", zone}, {"ws", value(optStr(workspaceSlug))}}));
}

Result<ZoneRecord> Client::AddDNSRecord(const NewDNSRecord& record,
                                        std::string_view workspaceSlug) const {
  // A ttl of 0 stands for "not given" and is sent as null, so 300 goes out as 300 but an explicit
  // zero cannot be requested. The four texts before it are sent unchanged, even when empty.
  return send<ZoneRecord>(gql_, kAddDNSRecordOperation,
                          variables({{"zone", record.zone},
                                     {"name", record.name},
                                     {"recordType", record.type},
                                     {"content", record.content},
                                     {"ttl", value(optInt(record.ttl))},
                                     {"ws", value(optStr(workspaceSlug))}}));
}

Status Client::DeleteDNSRecord(std::string_view zone, std::string_view recordId,
                               std::string_view workspaceSlug) const {
  // The record is picked by its id within the zone, not by name and type. The boolean answer is
  // dropped, so success does not tell whether it was true.
  return perform<bool>(
      gql_, kDeleteDNSRecordOperation,
      variables({{"zone", zone}, {"recordId", recordId}, {"ws", value(optStr(workspaceSlug))}}));
}

Result<AddDomainResult> Client::AddDomain(std::string_view serviceName, std::string_view domain,
                                          std::string_view projectSlug,
                                          std::string_view workspaceSlug) const {
  // The service is given by name here, with no id variable, so project and workspace are what
  // narrow it down; either is null when empty.
  return send<AddDomainResult>(gql_, kAddDomainOperation,
                               variables({{"name", serviceName},
                                          {"domain", domain},
                                          {"project", value(optStr(projectSlug))},
                                          {"ws", value(optStr(workspaceSlug))}}));
}

Result<RemoveDomainResult> Client::RemoveDomain(std::string_view serviceName,
                                                std::string_view projectSlug,
                                                std::string_view workspaceSlug) const {
  // No domain is among the variables: the request carries just the service name and its optional
  // project and workspace.
  return send<RemoveDomainResult>(gql_, kRemoveDomainOperation,
                                  variables({{"name", serviceName},
                                             {"project", value(optStr(projectSlug))},
                                             {"ws", value(optStr(workspaceSlug))}}));
}

// ---- Chat; a cursor of 0 is sent as null, so the first page is the one without a cursor ----

Result<SendChatResult> Client::SendChatMessage(std::string_view workspaceSlug,
                                               std::string_view channel,
                                               std::string_view content) const {
  // An empty channel becomes null, while the workspace slug and the content are sent exactly as
  // given, an empty content included.
  return send<SendChatResult>(
      gql_, kSendChatMessageOperation,
      variables(
          {{"ws", workspaceSlug}, {"channel", value(optStr(channel))}, {"content", content}}));
}

Result<ReadChatResult> Client::ReadChat(std::string_view workspaceSlug, std::string_view channel,
                                        std::int64_t cursor, std::int64_t limit) const {
  // Limit follows the same rule as the cursor: 0 means not given. With an empty channel, cursor 0
  // and limit 50, the variables are "channel": null, "cursor": null and "limit": 50 beside the
  // workspace slug.
  return send<ReadChatResult>(gql_, kReadChatOperation,
                              variables({{"ws", workspaceSlug},
                                         {"channel", value(optStr(channel))},
                                         {"cursor", value(optInt(cursor))},
                                         {"limit", value(optInt(limit))}}));
}

// ---- Logs, metrics, exec, secrets ----

Pending<LogsResult> Client::StartGetLogs(const LogsInput& input) const {
  return start<LogsResult>(gql_, kGetServiceLogsOperation, variables({{"input", value(input)}}));
}

Result<LogsResult> Client::GetLogs(const LogsInput& input) const {
  return StartGetLogs(input).get();
}

Pending<ServiceMetrics> Client::StartGetMetrics(std::string_view serviceId,
                                                std::string_view timeRange,
                                                std::int64_t maxDataPoints) const {
  // A `maxDataPoints` of 0 is sent as null rather than as a request for no points; 200 goes out as
  // 200.
  return start<ServiceMetrics>(gql_, kGetServiceMetricsOperation,
                               variables({{"serviceId", serviceId},
                                          {"timeRange", value(timeRange)},
                                          {"maxDataPoints", value(optInt(maxDataPoints))}}));
}

Result<ServiceMetrics> Client::GetMetrics(std::string_view serviceId, std::string_view timeRange,
                                          std::int64_t maxDataPoints) const {
  return StartGetMetrics(serviceId, timeRange, maxDataPoints).get();
}

// A command that fails inside the service is no failure here: its exit code says so.
Result<ExecResult> Client::Exec(const ServiceRef& service, const Scope& scope,
                                std::string_view command) const {
  // The command travels as one text, not split into arguments on this side. The service may be
  // given by id or by name, the part left empty going out as null.
  return send<ExecResult>(gql_, kExecServiceOperation,
                          variables({{"serviceId", value(optStr(service.id))},
                                     {"name", value(optStr(service.name))},
                                     {"command", command},
                                     {"project", value(optStr(scope.project))},
                                     {"ws", value(optStr(scope.workspace))}}));
}

Status Client::SetSecrets(const SetSecretsInput& input) const {
  // The answer must still decode as a SetSecretsResult for the call to succeed, though its content
  // is then dropped and the caller learns just success or failure.
  return perform<SetSecretsResult>(gql_, kSetSecretsOperation,
                                   variables({{"input", value(input)}}));
}

Status Client::DeleteSecrets(const DeleteSecretsInput& input) const {
  // Deleting decodes into the same result type as setting, so a change to the fields
  // SetSecretsResult requires affects both calls.
  return perform<SetSecretsResult>(gql_, kDeleteSecretsOperation,
                                   variables({{"input", value(input)}}));
}

}  // namespace orvex::sdk
