// The platform's GraphQL operations, one function per operation, named exactly as the
// operation. Each fills the operation's variables (optional ones are always sent, as null when
// absent), sends its literal document through `exchange` and returns the operation's data
// record: a record with one field named after the document's root field. The reads that go out
// side by side with others return a Pending instead, taken when their answer is needed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sdk/graphql_client.h"
#include "sdk/pending.h"
#include "sdk/records.h"
#include "sys/error.h"

namespace orvex::sdk {

using OptText = std::optional<std::string>;
using OptInt = std::optional<std::int64_t>;

// ---- Data records ----

struct ProjectConnection {
  std::vector<Project> Nodes;
};
ORVEX_SDK_JSON(ProjectConnection);

struct ServiceConnection {
  std::vector<Service> Nodes;
};
ORVEX_SDK_JSON(ServiceConnection);

struct GetAccountStatusData {
  std::optional<sdk::AccountStatus> AccountStatus;
};
ORVEX_SDK_JSON(GetAccountStatusData);

struct GetUsageBillBreakdownData {
  sdk::UsageBillBreakdown UsageBillBreakdown;
};
ORVEX_SDK_JSON(GetUsageBillBreakdownData);

struct ListWorkspacesData {
  std::vector<Workspace> WorkspaceList;
};
ORVEX_SDK_JSON(ListWorkspacesData);

struct CreateWorkspaceData {
  Workspace WorkspaceCreate;
};
ORVEX_SDK_JSON(CreateWorkspaceData);

struct DeleteWorkspaceData {
  bool WorkspaceDelete = false;
};
ORVEX_SDK_JSON(DeleteWorkspaceData);

struct ListWorkspaceMembersData {
  std::vector<WorkspaceMember> WorkspaceListMembers;
};
ORVEX_SDK_JSON(ListWorkspaceMembersData);

struct InviteToWorkspaceData {
  sdk::WorkspaceInvite WorkspaceInvite;
};
ORVEX_SDK_JSON(InviteToWorkspaceData);

struct RemoveWorkspaceMemberData {
  bool WorkspaceRemoveMember = false;
};
ORVEX_SDK_JSON(RemoveWorkspaceMemberData);

struct ListMyInvitesData {
  std::vector<WorkspaceInvite> WorkspaceListMyInvites;
};
ORVEX_SDK_JSON(ListMyInvitesData);

struct ListWorkspaceInvitesData {
  std::vector<WorkspaceInvite> WorkspaceListInvites;
};
ORVEX_SDK_JSON(ListWorkspaceInvitesData);

struct AcceptInviteData {
  bool WorkspaceAcceptInvite = false;
};
ORVEX_SDK_JSON(AcceptInviteData);

struct DeclineInviteData {
  bool WorkspaceDeclineInvite = false;
};
ORVEX_SDK_JSON(DeclineInviteData);

struct RevokeInviteData {
  bool WorkspaceRevokeInvite = false;
};
ORVEX_SDK_JSON(RevokeInviteData);

struct ListProjectsData {
  ProjectConnection ProjectList;
};
ORVEX_SDK_JSON(ListProjectsData);

struct CreateProjectData {
  Project ProjectCreate;
};
ORVEX_SDK_JSON(CreateProjectData);

struct DeleteProjectData {
  bool ProjectDelete = false;
};
ORVEX_SDK_JSON(DeleteProjectData);

struct CreateServiceData {
  CreateServiceResult ServiceCreate;
};
ORVEX_SDK_JSON(CreateServiceData);

struct UpdateServiceData {
  UpdateServiceResult ServiceUpdate;
};
ORVEX_SDK_JSON(UpdateServiceData);

struct DeleteServiceData {
  DeleteServiceResult ServiceDelete;
};
ORVEX_SDK_JSON(DeleteServiceData);

struct ListServicesData {
  ServiceConnection ServiceList;
};
ORVEX_SDK_JSON(ListServicesData);

struct CreateRepoData {
  CreateRepoResult RepoCreate;
};
ORVEX_SDK_JSON(CreateRepoData);

struct GetRepoTokenData {
  GetRepoTokenResult RepoGetToken;
};
ORVEX_SDK_JSON(GetRepoTokenData);

struct ListTemplatesData {
  std::vector<Template> TemplateList;
};
ORVEX_SDK_JSON(ListTemplatesData);

struct DeployTemplateData {
  TemplateDeployResult TemplateDeploy;
};
ORVEX_SDK_JSON(DeployTemplateData);

struct ListTemplateInstancesData {
  std::vector<TemplateInstance> TemplateInstanceList;
};
ORVEX_SDK_JSON(ListTemplateInstancesData);

struct ListDNSZonesData {
  std::vector<DNSZone> DNSListZones;
};
ORVEX_SDK_JSON(ListDNSZonesData);

struct ListDNSRecordsData {
  std::vector<ZoneRecord> DNSListRecords;
};
ORVEX_SDK_JSON(ListDNSRecordsData);

struct AddDNSRecordData {
  ZoneRecord DNSAddRecord;
};
ORVEX_SDK_JSON(AddDNSRecordData);

struct DeleteDNSRecordData {
  bool DNSDeleteRecord = false;
};
ORVEX_SDK_JSON(DeleteDNSRecordData);

struct AddDomainData {
  AddDomainResult DomainAdd;
};
ORVEX_SDK_JSON(AddDomainData);

struct RemoveDomainData {
  RemoveDomainResult DomainRemove;
};
ORVEX_SDK_JSON(RemoveDomainData);

struct SendChatMessageData {
  SendChatResult ChatSend;
};
ORVEX_SDK_JSON(SendChatMessageData);

struct ReadChatData {
  ReadChatResult ChatRead;
};
ORVEX_SDK_JSON(ReadChatData);

struct GetServiceLogsData {
  LogsResult ServiceLogs;
};
ORVEX_SDK_JSON(GetServiceLogsData);

struct GetServiceMetricsData {
  sdk::ServiceMetrics ServiceMetrics;
};
ORVEX_SDK_JSON(GetServiceMetricsData);

struct ExecServiceData {
  ExecResult ServiceExec;
};
ORVEX_SDK_JSON(ExecServiceData);

struct SetSecretsData {
  SetSecretsResult ServiceSetSecrets;
};
ORVEX_SDK_JSON(SetSecretsData);

struct DeleteSecretsData {
  SetSecretsResult ServiceDeleteSecrets;
};
ORVEX_SDK_JSON(DeleteSecretsData);

// ---- Account, billing, workspaces, projects ----

Pending<GetAccountStatusData> getAccountStatus(const GraphQLClient& gql);
Pending<GetUsageBillBreakdownData> getUsageBillBreakdown(const GraphQLClient& gql,
                                                         const OptText& ws);
Pending<ListWorkspacesData> listWorkspaces(const GraphQLClient& gql);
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
Pending<ListProjectsData> listProjects(const GraphQLClient& gql, const OptText& ws);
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
Pending<ListTemplateInstancesData> listTemplateInstances(const GraphQLClient& gql,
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

Pending<GetServiceLogsData> getServiceLogs(const GraphQLClient& gql, const LogsInput& input);
Pending<GetServiceMetricsData> getServiceMetrics(const GraphQLClient& gql,
                                                 const std::string& serviceId,
                                                 const MetricTimeRange& timeRange,
                                                 const OptInt& maxDataPoints);
Result<ExecServiceData> execService(const GraphQLClient& gql, const OptText& serviceId,
                                    const OptText& name, const std::string& command,
                                    const OptText& project, const OptText& ws);
Result<SetSecretsData> setSecrets(const GraphQLClient& gql, const SetSecretsInput& input);
Result<DeleteSecretsData> deleteSecrets(const GraphQLClient& gql, const DeleteSecretsInput& input);

// Every operation's name, literal document and effect, generated from src/sdk/documents (one
// file per operation, named after it), in file name order (for checks over all of them).
struct OperationDocument {
  const char* name;
  const char* document;
  sdk::Effect effect;
};
const std::vector<OperationDocument>& operationDocuments();

}  // namespace orvex::sdk
