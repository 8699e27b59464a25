// The platform's GraphQL operations, one function per operation, named exactly as the
// operation. Each fills the operation's variables (optional ones are always sent, as null when
// absent), sends its literal document through `exchange` and returns the operation's data
// record: a record with one field named after the document's root field.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sdk/graphql.h"
#include "sdk/records.h"
#include "sys/error.h"
#include "sys/json.h"

namespace orvex::sdk {

using OptText = std::optional<std::string>;
using OptInt = std::optional<std::int64_t>;

// ---- Data records ----

struct ProjectConnection {
  std::vector<Project> nodes;
};
ORVEX_SDK_JSON(ProjectConnection);

struct ServiceConnection {
  std::vector<Service> nodes;
};
ORVEX_SDK_JSON(ServiceConnection);

struct GetAccountStatusData {
  std::optional<AccountStatus> accountStatus;
};
ORVEX_SDK_JSON(GetAccountStatusData);

struct GetUsageBillBreakdownData {
  UsageBillBreakdown usageBillBreakdown;
};
ORVEX_SDK_JSON(GetUsageBillBreakdownData);

struct ListWorkspacesData {
  std::vector<Workspace> workspaceList;
};
ORVEX_SDK_JSON(ListWorkspacesData);

struct CreateWorkspaceData {
  Workspace workspaceCreate;
};
ORVEX_SDK_JSON(CreateWorkspaceData);

struct DeleteWorkspaceData {
  bool workspaceDelete = false;
};
ORVEX_SDK_JSON(DeleteWorkspaceData);

struct ListWorkspaceMembersData {
  std::vector<WorkspaceMember> workspaceListMembers;
};
ORVEX_SDK_JSON(ListWorkspaceMembersData);

struct InviteToWorkspaceData {
  WorkspaceInvite workspaceInvite;
};
ORVEX_SDK_JSON(InviteToWorkspaceData);

struct RemoveWorkspaceMemberData {
  bool workspaceRemoveMember = false;
};
ORVEX_SDK_JSON(RemoveWorkspaceMemberData);

struct ListMyInvitesData {
  std::vector<WorkspaceInvite> workspaceListMyInvites;
};
ORVEX_SDK_JSON(ListMyInvitesData);

struct ListWorkspaceInvitesData {
  std::vector<WorkspaceInvite> workspaceListInvites;
};
ORVEX_SDK_JSON(ListWorkspaceInvitesData);

struct AcceptInviteData {
  bool workspaceAcceptInvite = false;
};
ORVEX_SDK_JSON(AcceptInviteData);

struct DeclineInviteData {
  bool workspaceDeclineInvite = false;
};
ORVEX_SDK_JSON(DeclineInviteData);

struct RevokeInviteData {
  bool workspaceRevokeInvite = false;
};
ORVEX_SDK_JSON(RevokeInviteData);

struct ListProjectsData {
  ProjectConnection projectList;
};
ORVEX_SDK_JSON(ListProjectsData);

struct CreateProjectData {
  Project projectCreate;
};
ORVEX_SDK_JSON(CreateProjectData);

struct DeleteProjectData {
  bool projectDelete = false;
};
ORVEX_SDK_JSON(DeleteProjectData);

struct CreateServiceData {
  CreateServiceResult serviceCreate;
};
ORVEX_SDK_JSON(CreateServiceData);

struct UpdateServiceData {
  UpdateServiceResult serviceUpdate;
};
ORVEX_SDK_JSON(UpdateServiceData);

struct DeleteServiceData {
  DeleteServiceResult serviceDelete;
};
ORVEX_SDK_JSON(DeleteServiceData);

struct ListServicesData {
  ServiceConnection serviceList;
};
ORVEX_SDK_JSON(ListServicesData);

struct CreateRepoData {
  CreateRepoResult repoCreate;
};
ORVEX_SDK_JSON(CreateRepoData);

struct GetRepoTokenData {
  GetRepoTokenResult repoGetToken;
};
ORVEX_SDK_JSON(GetRepoTokenData);

struct ListTemplatesData {
  std::vector<Template> templateList;
};
ORVEX_SDK_JSON(ListTemplatesData);

struct DeployTemplateData {
  TemplateDeployResult templateDeploy;
};
ORVEX_SDK_JSON(DeployTemplateData);

struct ListTemplateInstancesData {
  std::vector<TemplateInstance> templateInstanceList;
};
ORVEX_SDK_JSON(ListTemplateInstancesData);

struct ListDNSZonesData {
  std::vector<DNSZone> dnsListZones;
};
ORVEX_SDK_JSON(ListDNSZonesData);

struct ListDNSRecordsData {
  std::vector<ZoneRecord> dnsListRecords;
};
ORVEX_SDK_JSON(ListDNSRecordsData);

struct AddDNSRecordData {
  ZoneRecord dnsAddRecord;
};
ORVEX_SDK_JSON(AddDNSRecordData);

struct DeleteDNSRecordData {
  bool dnsDeleteRecord = false;
};
ORVEX_SDK_JSON(DeleteDNSRecordData);

struct AddDomainData {
  AddDomainResult domainAdd;
};
ORVEX_SDK_JSON(AddDomainData);

struct RemoveDomainData {
  RemoveDomainResult domainRemove;
};
ORVEX_SDK_JSON(RemoveDomainData);

struct SendChatMessageData {
  SendChatResult chatSend;
};
ORVEX_SDK_JSON(SendChatMessageData);

struct ReadChatData {
  ReadChatResult chatRead;
};
ORVEX_SDK_JSON(ReadChatData);

struct GetServiceLogsData {
  LogsResult serviceLogs;
};
ORVEX_SDK_JSON(GetServiceLogsData);

struct GetServiceMetricsData {
  ServiceMetrics serviceMetrics;
};
ORVEX_SDK_JSON(GetServiceMetricsData);

struct ExecServiceData {
  ExecResult serviceExec;
};
ORVEX_SDK_JSON(ExecServiceData);

struct SetSecretsData {
  SetSecretsResult serviceSetSecrets;
};
ORVEX_SDK_JSON(SetSecretsData);

struct DeleteSecretsData {
  SetSecretsResult serviceDeleteSecrets;
};
ORVEX_SDK_JSON(DeleteSecretsData);

// ---- Account, billing, workspaces, projects ----

Result<GetAccountStatusData> getAccountStatus(const GraphQLClient& gql);
Result<GetUsageBillBreakdownData> getUsageBillBreakdown(const GraphQLClient& gql,
                                                        const OptText& ws);
Result<ListWorkspacesData> listWorkspaces(const GraphQLClient& gql);
Result<CreateWorkspaceData> createWorkspace(const GraphQLClient& gql, const std::string& name,
                                            const std::string& slug, const OptText& description);
Result<DeleteWorkspaceData> deleteWorkspace(const GraphQLClient& gql, const std::string& id);
Result<ListWorkspaceMembersData> listWorkspaceMembers(const GraphQLClient& gql,
                                                      const std::string& slug);
Result<InviteToWorkspaceData> inviteToWorkspace(const GraphQLClient& gql, const std::string& id,
                                                const std::string& user, const OptText& role);
Result<RemoveWorkspaceMemberData> removeWorkspaceMember(const GraphQLClient& gql,
                                                        const std::string& wsId,
                                                        const std::string& userId);
Result<ListMyInvitesData> listMyInvites(const GraphQLClient& gql);
Result<ListWorkspaceInvitesData> listWorkspaceInvites(const GraphQLClient& gql,
                                                      const std::string& slug);
Result<AcceptInviteData> acceptInvite(const GraphQLClient& gql, const std::string& id);
Result<DeclineInviteData> declineInvite(const GraphQLClient& gql, const std::string& id);
Result<RevokeInviteData> revokeInvite(const GraphQLClient& gql, const std::string& id);
Result<ListProjectsData> listProjects(const GraphQLClient& gql, const OptText& ws);
Result<CreateProjectData> createProject(const GraphQLClient& gql, const CreateProjectInput& input);
Result<DeleteProjectData> deleteProject(const GraphQLClient& gql, const std::string& slug,
                                        const OptText& ws);

// ---- Services ----

Result<CreateServiceData> createService(const GraphQLClient& gql, const CreateServiceInput& input);
Result<UpdateServiceData> updateService(const GraphQLClient& gql, const UpdateServiceInput& input);
Result<DeleteServiceData> deleteService(const GraphQLClient& gql, const OptText& name,
                                        const OptText& serviceId, const OptText& project,
                                        const OptText& projectId, const OptText& ws);
Result<ListServicesData> listServices(const GraphQLClient& gql, const OptText& ws,
                                      const OptText& proj);

// ---- Repositories, templates, DNS, domains, chat ----

Result<CreateRepoData> createRepo(const GraphQLClient& gql, const CreateRepoInput& input);
Result<GetRepoTokenData> getRepoToken(const GraphQLClient& gql, const GetRepoTokenInput& input);
Result<ListTemplatesData> listTemplates(const GraphQLClient& gql, const OptText& search);
Result<DeployTemplateData> deployTemplate(const GraphQLClient& gql,
                                          const TemplateDeployInput& input);
Result<ListTemplateInstancesData> listTemplateInstances(const GraphQLClient& gql,
                                                        const OptText& project,
                                                        const OptText& projectId,
                                                        const OptText& ws);
Result<ListDNSZonesData> listDNSZones(const GraphQLClient& gql, const OptText& ws);
Result<ListDNSRecordsData> listDNSRecords(const GraphQLClient& gql, const std::string& zone,
                                          const OptText& ws);
Result<AddDNSRecordData> addDNSRecord(const GraphQLClient& gql, const std::string& zone,
                                      const std::string& name, const std::string& recordType,
                                      const std::string& content, const OptInt& ttl,
                                      const OptText& ws);
Result<DeleteDNSRecordData> deleteDNSRecord(const GraphQLClient& gql, const std::string& zone,
                                            const std::string& recordId, const OptText& ws);
Result<AddDomainData> addDomain(const GraphQLClient& gql, const std::string& name,
                                const std::string& domain, const OptText& project,
                                const OptText& ws);
Result<RemoveDomainData> removeDomain(const GraphQLClient& gql, const std::string& name,
                                      const OptText& project, const OptText& ws);
Result<SendChatMessageData> sendChatMessage(const GraphQLClient& gql, const std::string& ws,
                                            const OptText& channel, const std::string& content);
Result<ReadChatData> readChat(const GraphQLClient& gql, const std::string& ws,
                              const OptText& channel, const OptInt& cursor, const OptInt& limit);

// ---- Logs, metrics, exec, secrets ----

Result<GetServiceLogsData> getServiceLogs(const GraphQLClient& gql, const LogsInput& input);
Result<GetServiceMetricsData> getServiceMetrics(const GraphQLClient& gql,
                                                const std::string& serviceId,
                                                const MetricTimeRange& timeRange,
                                                const OptInt& maxDataPoints);
Result<ExecServiceData> execService(const GraphQLClient& gql, const OptText& serviceId,
                                    const OptText& name, const std::string& command,
                                    const OptText& project, const OptText& ws);
Result<SetSecretsData> setSecrets(const GraphQLClient& gql, const SetSecretsInput& input);
Result<DeleteSecretsData> deleteSecrets(const GraphQLClient& gql, const DeleteSecretsInput& input);

// Every operation's name and literal document, in the order above (for checks over all of
// them).
struct OperationDocument {
  const char* name;
  const char* document;
};
const std::vector<OperationDocument>& operationDocuments();

}  // namespace orvex::sdk
