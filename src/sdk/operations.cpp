#include "sdk/operations.h"

#include <initializer_list>
#include <iterator>
#include <utility>

#include "sdk/codec.h"
#include "sdk/graphql.h"

namespace orvex::sdk {
namespace {

// ---- Operations: k<Name>Operation, generated from sdk/documents/<name>.graphql, each sent
// exactly as that file holds it below its header lines ----
#include "sdk/operation_documents.inc"

using codec::field;

auto fieldsOf(const ProjectConnection&) {
  return std::tuple{
      field("nodes", &ProjectConnection::Nodes),
  };
}

auto fieldsOf(const ServiceConnection&) {
  return std::tuple{
      field("nodes", &ServiceConnection::Nodes),
  };
}

auto fieldsOf(const GetAccountStatusData&) {
  return std::tuple{
      field("accountStatus", &GetAccountStatusData::AccountStatus),
  };
}

auto fieldsOf(const GetUsageBillBreakdownData&) {
  return std::tuple{
      field("usageBillBreakdown", &GetUsageBillBreakdownData::UsageBillBreakdown),
  };
}

auto fieldsOf(const ListWorkspacesData&) {
  return std::tuple{
      field("workspaceList", &ListWorkspacesData::WorkspaceList),
  };
}

auto fieldsOf(const CreateWorkspaceData&) {
  return std::tuple{
      field("workspaceCreate", &CreateWorkspaceData::WorkspaceCreate),
  };
}

auto fieldsOf(const DeleteWorkspaceData&) {
  return std::tuple{
      field("workspaceDelete", &DeleteWorkspaceData::WorkspaceDelete),
  };
}

auto fieldsOf(const ListWorkspaceMembersData&) {
  return std::tuple{
      field("workspaceListMembers", &ListWorkspaceMembersData::WorkspaceListMembers),
  };
}

auto fieldsOf(const InviteToWorkspaceData&) {
  return std::tuple{
      field("workspaceInvite", &InviteToWorkspaceData::WorkspaceInvite),
  };
}

auto fieldsOf(const RemoveWorkspaceMemberData&) {
  return std::tuple{
      field("workspaceRemoveMember", &RemoveWorkspaceMemberData::WorkspaceRemoveMember),
  };
}

auto fieldsOf(const ListMyInvitesData&) {
  return std::tuple{
      field("workspaceListMyInvites", &ListMyInvitesData::WorkspaceListMyInvites),
  };
}

auto fieldsOf(const ListWorkspaceInvitesData&) {
  return std::tuple{
      field("workspaceListInvites", &ListWorkspaceInvitesData::WorkspaceListInvites),
  };
}

auto fieldsOf(const AcceptInviteData&) {
  return std::tuple{
      field("workspaceAcceptInvite", &AcceptInviteData::WorkspaceAcceptInvite),
  };
}

auto fieldsOf(const DeclineInviteData&) {
  return std::tuple{
      field("workspaceDeclineInvite", &DeclineInviteData::WorkspaceDeclineInvite),
  };
}

auto fieldsOf(const RevokeInviteData&) {
  return std::tuple{
      field("workspaceRevokeInvite", &RevokeInviteData::WorkspaceRevokeInvite),
  };
}

auto fieldsOf(const ListProjectsData&) {
  return std::tuple{
      field("projectList", &ListProjectsData::ProjectList),
  };
}

auto fieldsOf(const CreateProjectData&) {
  return std::tuple{
      field("projectCreate", &CreateProjectData::ProjectCreate),
  };
}

auto fieldsOf(const DeleteProjectData&) {
  return std::tuple{
      field("projectDelete", &DeleteProjectData::ProjectDelete),
  };
}

auto fieldsOf(const CreateServiceData&) {
  return std::tuple{
      field("serviceCreate", &CreateServiceData::ServiceCreate),
  };
}

auto fieldsOf(const UpdateServiceData&) {
  return std::tuple{
      field("serviceUpdate", &UpdateServiceData::ServiceUpdate),
  };
}

auto fieldsOf(const DeleteServiceData&) {
  return std::tuple{
      field("serviceDelete", &DeleteServiceData::ServiceDelete),
  };
}

auto fieldsOf(const ListServicesData&) {
  return std::tuple{
      field("serviceList", &ListServicesData::ServiceList),
  };
}

auto fieldsOf(const CreateRepoData&) {
  return std::tuple{
      field("repoCreate", &CreateRepoData::RepoCreate),
  };
}

auto fieldsOf(const GetRepoTokenData&) {
  return std::tuple{
      field("repoGetToken", &GetRepoTokenData::RepoGetToken),
  };
}

auto fieldsOf(const ListTemplatesData&) {
  return std::tuple{
      field("templateList", &ListTemplatesData::TemplateList),
  };
}

auto fieldsOf(const DeployTemplateData&) {
  return std::tuple{
      field("templateDeploy", &DeployTemplateData::TemplateDeploy),
  };
}

auto fieldsOf(const ListTemplateInstancesData&) {
  return std::tuple{
      field("templateInstanceList", &ListTemplateInstancesData::TemplateInstanceList),
  };
}

auto fieldsOf(const ListDNSZonesData&) {
  return std::tuple{
      field("dnsListZones", &ListDNSZonesData::DNSListZones),
  };
}

auto fieldsOf(const ListDNSRecordsData&) {
  return std::tuple{
      field("dnsListRecords", &ListDNSRecordsData::DNSListRecords),
  };
}

auto fieldsOf(const AddDNSRecordData&) {
  return std::tuple{
      field("dnsAddRecord", &AddDNSRecordData::DNSAddRecord),
  };
}

auto fieldsOf(const DeleteDNSRecordData&) {
  return std::tuple{
      field("dnsDeleteRecord", &DeleteDNSRecordData::DNSDeleteRecord),
  };
}

auto fieldsOf(const AddDomainData&) {
  return std::tuple{
      field("domainAdd", &AddDomainData::DomainAdd),
  };
}

auto fieldsOf(const RemoveDomainData&) {
  return std::tuple{
      field("domainRemove", &RemoveDomainData::DomainRemove),
  };
}

auto fieldsOf(const SendChatMessageData&) {
  return std::tuple{
      field("chatSend", &SendChatMessageData::ChatSend),
  };
}

auto fieldsOf(const ReadChatData&) {
  return std::tuple{
      field("chatRead", &ReadChatData::ChatRead),
  };
}

auto fieldsOf(const GetServiceLogsData&) {
  return std::tuple{
      field("serviceLogs", &GetServiceLogsData::ServiceLogs),
  };
}

auto fieldsOf(const GetServiceMetricsData&) {
  return std::tuple{
      field("serviceMetrics", &GetServiceMetricsData::ServiceMetrics),
  };
}

auto fieldsOf(const ExecServiceData&) {
  return std::tuple{
      field("serviceExec", &ExecServiceData::ServiceExec),
  };
}

auto fieldsOf(const SetSecretsData&) {
  return std::tuple{
      field("serviceSetSecrets", &SetSecretsData::ServiceSetSecrets),
  };
}

auto fieldsOf(const DeleteSecretsData&) {
  return std::tuple{
      field("serviceDeleteSecrets", &DeleteSecretsData::ServiceDeleteSecrets),
  };
}

}  // namespace

ORVEX_SDK_JSON_DEFINE(ProjectConnection);
ORVEX_SDK_JSON_DEFINE(ServiceConnection);
ORVEX_SDK_JSON_DEFINE(GetAccountStatusData);
ORVEX_SDK_JSON_DEFINE(GetUsageBillBreakdownData);
ORVEX_SDK_JSON_DEFINE(ListWorkspacesData);
ORVEX_SDK_JSON_DEFINE(CreateWorkspaceData);
ORVEX_SDK_JSON_DEFINE(DeleteWorkspaceData);
ORVEX_SDK_JSON_DEFINE(ListWorkspaceMembersData);
ORVEX_SDK_JSON_DEFINE(InviteToWorkspaceData);
ORVEX_SDK_JSON_DEFINE(RemoveWorkspaceMemberData);
ORVEX_SDK_JSON_DEFINE(ListMyInvitesData);
ORVEX_SDK_JSON_DEFINE(ListWorkspaceInvitesData);
ORVEX_SDK_JSON_DEFINE(AcceptInviteData);
ORVEX_SDK_JSON_DEFINE(DeclineInviteData);
ORVEX_SDK_JSON_DEFINE(RevokeInviteData);
ORVEX_SDK_JSON_DEFINE(ListProjectsData);
ORVEX_SDK_JSON_DEFINE(CreateProjectData);
ORVEX_SDK_JSON_DEFINE(DeleteProjectData);
ORVEX_SDK_JSON_DEFINE(CreateServiceData);
ORVEX_SDK_JSON_DEFINE(UpdateServiceData);
ORVEX_SDK_JSON_DEFINE(DeleteServiceData);
ORVEX_SDK_JSON_DEFINE(ListServicesData);
ORVEX_SDK_JSON_DEFINE(CreateRepoData);
ORVEX_SDK_JSON_DEFINE(GetRepoTokenData);
ORVEX_SDK_JSON_DEFINE(ListTemplatesData);
ORVEX_SDK_JSON_DEFINE(DeployTemplateData);
ORVEX_SDK_JSON_DEFINE(ListTemplateInstancesData);
ORVEX_SDK_JSON_DEFINE(ListDNSZonesData);
ORVEX_SDK_JSON_DEFINE(ListDNSRecordsData);
ORVEX_SDK_JSON_DEFINE(AddDNSRecordData);
ORVEX_SDK_JSON_DEFINE(DeleteDNSRecordData);
ORVEX_SDK_JSON_DEFINE(AddDomainData);
ORVEX_SDK_JSON_DEFINE(RemoveDomainData);
ORVEX_SDK_JSON_DEFINE(SendChatMessageData);
ORVEX_SDK_JSON_DEFINE(ReadChatData);
ORVEX_SDK_JSON_DEFINE(GetServiceLogsData);
ORVEX_SDK_JSON_DEFINE(GetServiceMetricsData);
ORVEX_SDK_JSON_DEFINE(ExecServiceData);
ORVEX_SDK_JSON_DEFINE(SetSecretsData);
ORVEX_SDK_JSON_DEFINE(DeleteSecretsData);

namespace {

// The "variables" object, keys in the order given.
sys::Json variables(std::initializer_list<std::pair<const char*, sys::Json>> entries) {
  sys::Json out = sys::Json::object();
  for (const auto& [key, value] : entries) out[key] = value;
  return out;
}

// A variable's value: an absent optional as null, a record as its JSON object.
template <typename T>
sys::Json value(const T& argument) {
  return codec::encodeValue(argument);
}

// Sends one operation; its data record is decoded when the answer is taken. `vars` is absent
// for operations without variables, so the body then has no "variables" key at all.
template <typename Data>
Pending<Data> start(const GraphQLClient& gql, const OperationDocument& operation,
                    std::optional<sys::Json> vars) {
  GraphQLRequest request{operation.document, std::move(vars), operation.name, operation.effect};
  auto pending = std::make_shared<sys::PendingResponse>(gql.start(request));
  return Pending<Data>([pending, name = operation.name]() -> Result<Data> {
    Data data;
    auto status = GraphQLClient::collect(
        *pending, name,
        [&](const sys::Json& json, codec::Decoding& decoding) {
          data = Data{};  // what the fast reader left behind, when it declined after the data
          codec::decodeValue(json, data, decoding);
        },
        [&](sys::JSONReader& in) {
          if (codec::readValue(in, data)) return true;
          data = Data{};  // what it read before declining is let go before the tree is built
          return false;
        });
    if (!status) return fail(status.error());
    return data;
  });
}

// Sends one operation and waits for its data record.
template <typename Data>
Result<Data> send(const GraphQLClient& gql, const OperationDocument& operation,
                  std::optional<sys::Json> vars) {
  return start<Data>(gql, operation, std::move(vars)).get();
}

}  // namespace

// ---- Account, billing, workspaces, projects ----

Pending<GetAccountStatusData> getAccountStatus(const GraphQLClient& gql) {
  return start<GetAccountStatusData>(gql, kGetAccountStatusOperation, std::nullopt);
}

Pending<GetUsageBillBreakdownData> getUsageBillBreakdown(const GraphQLClient& gql,
                                                         const OptText& ws) {
  return start<GetUsageBillBreakdownData>(gql, kGetUsageBillBreakdownOperation,
                                          variables({{"ws", value(ws)}}));
}

Pending<ListWorkspacesData> listWorkspaces(const GraphQLClient& gql) {
  return start<ListWorkspacesData>(gql, kListWorkspacesOperation, std::nullopt);
}

Result<CreateWorkspaceData> createWorkspace(const GraphQLClient& gql, const std::string& name,
                                            const std::string& slug, const OptText& description) {
  return send<CreateWorkspaceData>(
      gql, kCreateWorkspaceOperation,
      variables({{"name", name}, {"slug", slug}, {"description", value(description)}}));
}

Result<DeleteWorkspaceData> deleteWorkspace(const GraphQLClient& gql, const std::string& id) {
  return send<DeleteWorkspaceData>(gql, kDeleteWorkspaceOperation, variables({{"id", id}}));
}

Result<ListWorkspaceMembersData> listWorkspaceMembers(const GraphQLClient& gql,
                                                      const std::string& slug) {
  return send<ListWorkspaceMembersData>(gql, kListWorkspaceMembersOperation,
                                        variables({{"slug", slug}}));
}

Result<InviteToWorkspaceData> inviteToWorkspace(const GraphQLClient& gql, const std::string& id,
                                                const std::string& user, const OptText& role) {
  return send<InviteToWorkspaceData>(
      gql, kInviteToWorkspaceOperation,
      variables({{"id", id}, {"user", user}, {"role", value(role)}}));
}

Result<RemoveWorkspaceMemberData> removeWorkspaceMember(const GraphQLClient& gql,
                                                        const std::string& wsId,
                                                        const std::string& userId) {
  return send<RemoveWorkspaceMemberData>(gql, kRemoveWorkspaceMemberOperation,
                                         variables({{"wsId", wsId}, {"userId", userId}}));
}

Result<ListMyInvitesData> listMyInvites(const GraphQLClient& gql) {
  return send<ListMyInvitesData>(gql, kListMyInvitesOperation, std::nullopt);
}

Result<ListWorkspaceInvitesData> listWorkspaceInvites(const GraphQLClient& gql,
                                                      const std::string& slug) {
  return send<ListWorkspaceInvitesData>(gql, kListWorkspaceInvitesOperation,
                                        variables({{"slug", slug}}));
}

Result<AcceptInviteData> acceptInvite(const GraphQLClient& gql, const std::string& id) {
  return send<AcceptInviteData>(gql, kAcceptInviteOperation, variables({{"id", id}}));
}

Result<DeclineInviteData> declineInvite(const GraphQLClient& gql, const std::string& id) {
  return send<DeclineInviteData>(gql, kDeclineInviteOperation, variables({{"id", id}}));
}

Result<RevokeInviteData> revokeInvite(const GraphQLClient& gql, const std::string& id) {
  return send<RevokeInviteData>(gql, kRevokeInviteOperation, variables({{"id", id}}));
}

Pending<ListProjectsData> listProjects(const GraphQLClient& gql, const OptText& ws) {
  return start<ListProjectsData>(gql, kListProjectsOperation, variables({{"ws", value(ws)}}));
}

Result<CreateProjectData> createProject(const GraphQLClient& gql, const CreateProjectInput& input) {
  return send<CreateProjectData>(gql, kCreateProjectOperation,
                                 variables({{"input", value(input)}}));
}

Result<DeleteProjectData> deleteProject(const GraphQLClient& gql, const std::string& slug,
                                        const OptText& ws) {
  return send<DeleteProjectData>(gql, kDeleteProjectOperation,
                                 variables({{"slug", slug}, {"ws", value(ws)}}));
}

// ---- Services ----

Result<CreateServiceData> createService(const GraphQLClient& gql, const CreateServiceInput& input) {
  return send<CreateServiceData>(gql, kCreateServiceOperation,
                                 variables({{"input", value(input)}}));
}

Result<UpdateServiceData> updateService(const GraphQLClient& gql, const UpdateServiceInput& input) {
  return send<UpdateServiceData>(gql, kUpdateServiceOperation,
                                 variables({{"input", value(input)}}));
}

Result<DeleteServiceData> deleteService(const GraphQLClient& gql, const OptText& name,
                                        const OptText& serviceId, const OptText& project,
                                        const OptText& projectId, const OptText& ws) {
  return send<DeleteServiceData>(gql, kDeleteServiceOperation,
                                 variables({{"name", value(name)},
                                            {"serviceId", value(serviceId)},
                                            {"project", value(project)},
                                            {"projectId", value(projectId)},
                                            {"ws", value(ws)}}));
}

Result<ListServicesData> listServices(const GraphQLClient& gql, const OptText& ws,
                                      const OptText& proj) {
  return send<ListServicesData>(gql, kListServicesOperation,
                                variables({{"ws", value(ws)}, {"proj", value(proj)}}));
}

// ---- Repositories, templates, DNS, domains, chat ----

Result<CreateRepoData> createRepo(const GraphQLClient& gql, const CreateRepoInput& input) {
  return send<CreateRepoData>(gql, kCreateRepoOperation, variables({{"input", value(input)}}));
}

Result<GetRepoTokenData> getRepoToken(const GraphQLClient& gql, const GetRepoTokenInput& input) {
  return send<GetRepoTokenData>(gql, kGetRepoTokenOperation, variables({{"input", value(input)}}));
}

Result<ListTemplatesData> listTemplates(const GraphQLClient& gql, const OptText& search) {
  return send<ListTemplatesData>(gql, kListTemplatesOperation,
                                 variables({{"search", value(search)}}));
}

Result<DeployTemplateData> deployTemplate(const GraphQLClient& gql,
                                          const TemplateDeployInput& input) {
  return send<DeployTemplateData>(gql, kDeployTemplateOperation,
                                  variables({{"input", value(input)}}));
}

Pending<ListTemplateInstancesData> listTemplateInstances(const GraphQLClient& gql,
                                                         const OptText& project,
                                                         const OptText& projectId,
                                                         const OptText& ws) {
  return start<ListTemplateInstancesData>(
      gql, kListTemplateInstancesOperation,
      variables({{"project", value(project)}, {"projectId", value(projectId)}, {"ws", value(ws)}}));
}

Result<ListDNSZonesData> listDNSZones(const GraphQLClient& gql, const OptText& ws) {
  return send<ListDNSZonesData>(gql, kListDNSZonesOperation, variables({{"ws", value(ws)}}));
}

Result<ListDNSRecordsData> listDNSRecords(const GraphQLClient& gql, const std::string& zone,
                                          const OptText& ws) {
  return send<ListDNSRecordsData>(gql, kListDNSRecordsOperation,
                                  variables({{"zone", zone}, {"ws", value(ws)}}));
}

Result<AddDNSRecordData> addDNSRecord(const GraphQLClient& gql, const std::string& zone,
                                      const std::string& name, const std::string& recordType,
                                      const std::string& content, const OptInt& ttl,
                                      const OptText& ws) {
  return send<AddDNSRecordData>(gql, kAddDNSRecordOperation,
                                variables({{"zone", zone},
                                           {"name", name},
                                           {"recordType", recordType},
                                           {"content", content},
                                           {"ttl", value(ttl)},
                                           {"ws", value(ws)}}));
}

Result<DeleteDNSRecordData> deleteDNSRecord(const GraphQLClient& gql, const std::string& zone,
                                            const std::string& recordId, const OptText& ws) {
  return send<DeleteDNSRecordData>(
      gql, kDeleteDNSRecordOperation,
      variables({{"zone", zone}, {"recordId", recordId}, {"ws", value(ws)}}));
}

Result<AddDomainData> addDomain(const GraphQLClient& gql, const std::string& name,
                                const std::string& domain, const OptText& project,
                                const OptText& ws) {
  return send<AddDomainData>(
      gql, kAddDomainOperation,
      variables(
          {{"name", name}, {"domain", domain}, {"project", value(project)}, {"ws", value(ws)}}));
}

Result<RemoveDomainData> removeDomain(const GraphQLClient& gql, const std::string& name,
                                      const OptText& project, const OptText& ws) {
  return send<RemoveDomainData>(
      gql, kRemoveDomainOperation,
      variables({{"name", name}, {"project", value(project)}, {"ws", value(ws)}}));
}

Result<SendChatMessageData> sendChatMessage(const GraphQLClient& gql, const std::string& ws,
                                            const OptText& channel, const std::string& content) {
  return send<SendChatMessageData>(
      gql, kSendChatMessageOperation,
      variables({{"ws", ws}, {"channel", value(channel)}, {"content", content}}));
}

Result<ReadChatData> readChat(const GraphQLClient& gql, const std::string& ws,
                              const OptText& channel, const OptInt& cursor, const OptInt& limit) {
  return send<ReadChatData>(gql, kReadChatOperation,
                            variables({{"ws", ws},
                                       {"channel", value(channel)},
                                       {"cursor", value(cursor)},
                                       {"limit", value(limit)}}));
}

// ---- Logs, metrics, exec, secrets ----

Pending<GetServiceLogsData> getServiceLogs(const GraphQLClient& gql, const LogsInput& input) {
  return start<GetServiceLogsData>(gql, kGetServiceLogsOperation,
                                   variables({{"input", value(input)}}));
}

Pending<GetServiceMetricsData> getServiceMetrics(const GraphQLClient& gql,
                                                 const std::string& serviceId,
                                                 const MetricTimeRange& timeRange,
                                                 const OptInt& maxDataPoints) {
  return start<GetServiceMetricsData>(gql, kGetServiceMetricsOperation,
                                      variables({{"serviceId", serviceId},
                                                 {"timeRange", timeRange},
                                                 {"maxDataPoints", value(maxDataPoints)}}));
}

Result<ExecServiceData> execService(const GraphQLClient& gql, const OptText& serviceId,
                                    const OptText& name, const std::string& command,
                                    const OptText& project, const OptText& ws) {
  return send<ExecServiceData>(gql, kExecServiceOperation,
                               variables({{"serviceId", value(serviceId)},
                                          {"name", value(name)},
                                          {"command", command},
                                          {"project", value(project)},
                                          {"ws", value(ws)}}));
}

Result<SetSecretsData> setSecrets(const GraphQLClient& gql, const SetSecretsInput& input) {
  return send<SetSecretsData>(gql, kSetSecretsOperation, variables({{"input", value(input)}}));
}

Result<DeleteSecretsData> deleteSecrets(const GraphQLClient& gql, const DeleteSecretsInput& input) {
  return send<DeleteSecretsData>(gql, kDeleteSecretsOperation,
                                 variables({{"input", value(input)}}));
}

const std::vector<OperationDocument>& operationDocuments() {
  static const std::vector<OperationDocument> documents(std::begin(kOperations),
                                                        std::end(kOperations));
  return documents;
}

}  // namespace orvex::sdk
