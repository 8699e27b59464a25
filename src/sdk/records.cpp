// The JSON mapping of every record: one field list per record, in declaration order.
#include "sdk/records.h"

#include "sdk/codec.h"

namespace orvex::sdk {
namespace {

using codec::field;
using codec::Rule;
constexpr Rule kOmitEmpty = Rule::OmitEmpty;
constexpr Rule kNullWhenEmpty = Rule::NullWhenEmpty;

auto fieldsOf(const AccountStatus&) {
  return std::tuple{
      field("id", &AccountStatus::ID),
      field("email", &AccountStatus::Email),
      field("displayName", &AccountStatus::DisplayName),
      field("username", &AccountStatus::Username),
      field("githubUsername", &AccountStatus::GitHubUsername),
      field("hasGitHubOAuth", &AccountStatus::HasGitHubOAuth),
      field("hasGitHubApp", &AccountStatus::HasGitHubApp),
      field("defaultWorkspace", &AccountStatus::DefaultWorkspace),
      field("subscriptionTier", &AccountStatus::SubscriptionTier),
      field("githubScopes", &AccountStatus::GitHubScopes),
  };
}

auto fieldsOf(const UsageLineItem&) {
  return std::tuple{
      field("quantity", &UsageLineItem::Quantity),
      field("unitPrice", &UsageLineItem::UnitPrice),
      field("unit", &UsageLineItem::Unit),
      field("totalCents", &UsageLineItem::TotalCents),
  };
}

auto fieldsOf(const UsageBillBreakdown&) {
  return std::tuple{
      field("memory", &UsageBillBreakdown::Memory),
      field("cpu", &UsageBillBreakdown::CPU),
      field("egress", &UsageBillBreakdown::Egress),
      field("subtotal", &UsageBillBreakdown::Subtotal),
      field("includedUsageCents", &UsageBillBreakdown::IncludedUsageCents),
      field("planFeeCents", &UsageBillBreakdown::PlanFeeCents),
      field("currentBillCents", &UsageBillBreakdown::CurrentBillCents),
      field("periodStart", &UsageBillBreakdown::PeriodStart),
      field("periodEnd", &UsageBillBreakdown::PeriodEnd),
  };
}

auto fieldsOf(const Workspace&) {
  return std::tuple{
      field("id", &Workspace::ID),     field("name", &Workspace::Name),
      field("slug", &Workspace::Slug), field("isDefault", &Workspace::IsDefault),
      field("role", &Workspace::Role), field("createdAt", &Workspace::CreatedAt),
  };
}

auto fieldsOf(const WorkspaceMember&) {
  return std::tuple{
      field("id", &WorkspaceMember::ID),
      field("userId", &WorkspaceMember::UserID),
      field("email", &WorkspaceMember::Email),
      field("username", &WorkspaceMember::Username),
      field("displayName", &WorkspaceMember::DisplayName),
      field("avatarUrl", &WorkspaceMember::AvatarURL),
      field("role", &WorkspaceMember::Role),
      field("joinedAt", &WorkspaceMember::JoinedAt),
  };
}

auto fieldsOf(const WorkspaceInvite&) {
  return std::tuple{
      field("id", &WorkspaceInvite::ID),
      field("workspaceId", &WorkspaceInvite::WorkspaceID),
      field("workspaceName", &WorkspaceInvite::WorkspaceName),
      field("workspaceSlug", &WorkspaceInvite::WorkspaceSlug),
      field("inviterDisplayName", &WorkspaceInvite::InviterDisplayName),
      field("inviteeDisplayName", &WorkspaceInvite::InviteeDisplayName),
      field("role", &WorkspaceInvite::Role),
      field("status", &WorkspaceInvite::Status),
      field("createdAt", &WorkspaceInvite::CreatedAt),
  };
}

auto fieldsOf(const Project&) {
  return std::tuple{
      field("id", &Project::ID),
      field("name", &Project::Name),
      field("slug", &Project::Slug),
      field("createdAt", &Project::CreatedAt),
      field("updatedAt", &Project::UpdatedAt),
  };
}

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

auto fieldsOf(const CreateProjectInput&) {
  return std::tuple{
      field("name", &CreateProjectInput::Name),
      field("workspaceSlug", &CreateProjectInput::WorkspaceSlug, kOmitEmpty),
  };
}

auto fieldsOf(const EnvVar&) {
  return std::tuple{
      field("key", &EnvVar::Key),
      field("value", &EnvVar::Value),
  };
}

auto fieldsOf(const ServicePort&) {
  return std::tuple{
      field("name", &ServicePort::Name),
      field("port", &ServicePort::Port),
      field("protocol", &ServicePort::Protocol),
      field("visibility", &ServicePort::Visibility),
      field("internalEndpoint", &ServicePort::InternalEndpoint),
      field("publicEndpoint", &ServicePort::PublicEndpoint),
  };
}

auto fieldsOf(const Service&) {
  return std::tuple{
      field("id", &Service::ID),
      field("projectId", &Service::ProjectID),
      field("name", &Service::Name),
      field("subdomain", &Service::Subdomain),
      field("source", &Service::Source),
      field("repo", &Service::Repo),
      field("image", &Service::Image),
      field("branch", &Service::Branch),
      field("status", &Service::Status),
      field("errorMessage", &Service::ErrorMessage),
      field("envVars", &Service::EnvVars),
      field("ports", &Service::Ports),
      field("gitProvider", &Service::GitProvider),
      field("commitHash", &Service::CommitHash),
      field("memory", &Service::Memory),
      field("vcpus", &Service::VCPUs),
      field("customDomain", &Service::CustomDomain),
      field("customDomainStatus", &Service::CustomDomainStatus),
      field("buildPack", &Service::BuildPack),
      field("buildCommand", &Service::BuildCommand),
      field("startCommand", &Service::StartCommand),
      field("publishDirectory", &Service::PublishDirectory),
      field("rootDirectory", &Service::RootDirectory),
      field("dockerfilePath", &Service::DockerfilePath),
      field("teardownEnabled", &Service::TeardownEnabled),
      field("teardownOverlapSeconds", &Service::TeardownOverlapSeconds),
      field("teardownDrainingSeconds", &Service::TeardownDrainingSeconds),
      field("destroyTimeoutSeconds", &Service::DestroyTimeoutSeconds),
      field("createdAt", &Service::CreatedAt),
      field("updatedAt", &Service::UpdatedAt),
  };
}

auto fieldsOf(const ServicePortInput&) {
  return std::tuple{
      field("name", &ServicePortInput::Name),
      field("port", &ServicePortInput::Port),
      field("protocol", &ServicePortInput::Protocol),
      field("visibility", &ServicePortInput::Visibility),
  };
}

auto fieldsOf(const VolumeSpec&) {
  return std::tuple{
      field("name", &VolumeSpec::Name),
      field("mountPath", &VolumeSpec::MountPath),
      field("sizeGi", &VolumeSpec::SizeGi, kOmitEmpty),
  };
}

auto fieldsOf(const BucketMountInput&) {
  return std::tuple{
      field("name", &BucketMountInput::Name),
      field("mountPath", &BucketMountInput::MountPath, kOmitEmpty),
      field("mode", &BucketMountInput::Mode, kOmitEmpty),
      field("prefix", &BucketMountInput::Prefix, kOmitEmpty),
      field("syncInterval", &BucketMountInput::SyncInterval, kOmitEmpty),
  };
}

auto fieldsOf(const CreateServiceInput&) {
  return std::tuple{
      field("name", &CreateServiceInput::Name, kOmitEmpty),
      field("subdomain", &CreateServiceInput::Subdomain, kOmitEmpty),
      field("source", &CreateServiceInput::Source, kOmitEmpty),
      field("repo", &CreateServiceInput::Repo, kOmitEmpty),
      field("image", &CreateServiceInput::Image, kOmitEmpty),
      field("host", &CreateServiceInput::Host, kOmitEmpty),
      field("branch", &CreateServiceInput::Branch, kOmitEmpty),
      field("project", &CreateServiceInput::Project, kOmitEmpty),
      field("workspaceSlug", &CreateServiceInput::WorkspaceSlug, kOmitEmpty),
      field("buildPack", &CreateServiceInput::BuildPack, kOmitEmpty),
      field("ports", &CreateServiceInput::Ports, kOmitEmpty),
      field("envVars", &CreateServiceInput::EnvVars, kOmitEmpty),
      field("memory", &CreateServiceInput::Memory, kOmitEmpty),
      field("vcpus", &CreateServiceInput::VCPUs, kOmitEmpty),
      field("buildCommand", &CreateServiceInput::BuildCommand, kOmitEmpty),
      field("startCommand", &CreateServiceInput::StartCommand, kOmitEmpty),
      field("publishDirectory", &CreateServiceInput::PublishDirectory, kOmitEmpty),
      field("rootDirectory", &CreateServiceInput::RootDirectory, kOmitEmpty),
      field("dockerfilePath", &CreateServiceInput::DockerfilePath, kOmitEmpty),
      field("regions", &CreateServiceInput::Regions, kOmitEmpty),
      field("volumes", &CreateServiceInput::Volumes, kOmitEmpty),
      field("bucket", &CreateServiceInput::Bucket, kOmitEmpty),
      field("destroyTimeoutSeconds", &CreateServiceInput::DestroyTimeoutSeconds, kOmitEmpty),
      field("teardownEnabled", &CreateServiceInput::TeardownEnabled, kOmitEmpty),
      field("teardownOverlapSeconds", &CreateServiceInput::TeardownOverlapSeconds, kOmitEmpty),
      field("teardownDrainingSeconds", &CreateServiceInput::TeardownDrainingSeconds, kOmitEmpty),
  };
}

auto fieldsOf(const UpdateServiceInput&) {
  return std::tuple{
      field("name", &UpdateServiceInput::Name, kOmitEmpty),
      field("serviceId", &UpdateServiceInput::ServiceID, kOmitEmpty),
      field("project", &UpdateServiceInput::Project, kOmitEmpty),
      field("projectId", &UpdateServiceInput::ProjectID, kOmitEmpty),
      field("workspaceSlug", &UpdateServiceInput::WorkspaceSlug, kOmitEmpty),
      field("source", &UpdateServiceInput::Source, kOmitEmpty),
      field("image", &UpdateServiceInput::Image, kOmitEmpty),
      field("repo", &UpdateServiceInput::Repo, kOmitEmpty),
      field("host", &UpdateServiceInput::Host, kOmitEmpty),
      field("branch", &UpdateServiceInput::Branch, kOmitEmpty),
      field("buildPack", &UpdateServiceInput::BuildPack, kOmitEmpty),
      field("memory", &UpdateServiceInput::Memory, kOmitEmpty),
      field("vcpus", &UpdateServiceInput::VCPUs, kOmitEmpty),
      field("ports", &UpdateServiceInput::Ports, kOmitEmpty),
      field("envVars", &UpdateServiceInput::EnvVars, kOmitEmpty),
      field("buildCommand", &UpdateServiceInput::BuildCommand, kOmitEmpty),
      field("startCommand", &UpdateServiceInput::StartCommand, kOmitEmpty),
      field("publishDirectory", &UpdateServiceInput::PublishDirectory, kOmitEmpty),
      field("rootDirectory", &UpdateServiceInput::RootDirectory, kOmitEmpty),
      field("dockerfilePath", &UpdateServiceInput::DockerfilePath, kOmitEmpty),
      field("volumes", &UpdateServiceInput::Volumes, kOmitEmpty),
      field("bucket", &UpdateServiceInput::Bucket, kOmitEmpty),
      field("destroyTimeoutSeconds", &UpdateServiceInput::DestroyTimeoutSeconds, kOmitEmpty),
      field("teardownEnabled", &UpdateServiceInput::TeardownEnabled, kOmitEmpty),
      field("teardownOverlapSeconds", &UpdateServiceInput::TeardownOverlapSeconds, kOmitEmpty),
      field("teardownDrainingSeconds", &UpdateServiceInput::TeardownDrainingSeconds, kOmitEmpty),
  };
}

auto fieldsOf(const CreateServiceResult&) {
  return std::tuple{
      field("serviceId", &CreateServiceResult::ServiceID),
      field("name", &CreateServiceResult::Name),
      field("status", &CreateServiceResult::Status),
      field("repo", &CreateServiceResult::Repo),
      field("ports", &CreateServiceResult::Ports),
  };
}

auto fieldsOf(const UpdateServiceResult&) {
  return std::tuple{
      field("serviceId", &UpdateServiceResult::ServiceID),
      field("name", &UpdateServiceResult::Name),
      field("status", &UpdateServiceResult::Status),
  };
}

auto fieldsOf(const DeleteServiceResult&) {
  return std::tuple{
      field("serviceId", &DeleteServiceResult::ServiceID),
      field("name", &DeleteServiceResult::Name),
      field("message", &DeleteServiceResult::Message),
  };
}

auto fieldsOf(const CreateRepoInput&) {
  return std::tuple{
      field("name", &CreateRepoInput::Name),
      field("host", &CreateRepoInput::Host, kOmitEmpty),
      field("description", &CreateRepoInput::Description, kOmitEmpty),
      field("project", &CreateRepoInput::Project, kOmitEmpty),
      field("workspaceSlug", &CreateRepoInput::WorkspaceSlug, kOmitEmpty),
  };
}

auto fieldsOf(const CreateRepoResult&) {
  return std::tuple{
      field("name", &CreateRepoResult::Name),
      field("gitRemote", &CreateRepoResult::GitRemote),
      field("expiresAt", &CreateRepoResult::ExpiresAt),
      field("message", &CreateRepoResult::Message),
  };
}

auto fieldsOf(const GetRepoTokenInput&) {
  return std::tuple{
      field("name", &GetRepoTokenInput::Name),
      field("host", &GetRepoTokenInput::Host, kOmitEmpty),
      field("workspaceSlug", &GetRepoTokenInput::WorkspaceSlug, kOmitEmpty),
  };
}

auto fieldsOf(const GetRepoTokenResult&) {
  return std::tuple{
      field("gitRemote", &GetRepoTokenResult::GitRemote),
      field("expiresAt", &GetRepoTokenResult::ExpiresAt),
  };
}

auto fieldsOf(const TemplateVariable&) {
  return std::tuple{
      field("key", &TemplateVariable::Key),
      field("type", &TemplateVariable::Type),
      field("name", &TemplateVariable::Name),
      field("description", &TemplateVariable::Description),
      field("required", &TemplateVariable::Required),
      field("sensitive", &TemplateVariable::Sensitive),
      field("defaultValue", &TemplateVariable::DefaultValue),
      field("options", &TemplateVariable::Options),
  };
}

auto fieldsOf(const TemplateService&) {
  return std::tuple{
      field("key", &TemplateService::Key),       field("name", &TemplateService::Name),
      field("source", &TemplateService::Source), field("image", &TemplateService::Image),
      field("memory", &TemplateService::Memory), field("vcpus", &TemplateService::VCPUs),
  };
}

auto fieldsOf(const TemplateOutput&) {
  return std::tuple{
      field("key", &TemplateOutput::Key),
      field("label", &TemplateOutput::Label),
      field("description", &TemplateOutput::Description),
      field("kind", &TemplateOutput::Kind),
      field("sensitive", &TemplateOutput::Sensitive),
  };
}

auto fieldsOf(const Template&) {
  return std::tuple{
      field("slug", &Template::Slug),
      field("name", &Template::Name),
      field("description", &Template::Description),
      field("tags", &Template::Tags),
      field("icon", &Template::Icon),
      field("variables", &Template::Variables),
      field("services", &Template::Services),
      field("outputs", &Template::Outputs),
  };
}

auto fieldsOf(const TemplateServiceEndpoint&) {
  return std::tuple{
      field("name", &TemplateServiceEndpoint::Name),
      field("port", &TemplateServiceEndpoint::Port),
      field("protocol", &TemplateServiceEndpoint::Protocol),
      field("visibility", &TemplateServiceEndpoint::Visibility),
      field("internalEndpoint", &TemplateServiceEndpoint::InternalEndpoint),
      field("publicEndpoint", &TemplateServiceEndpoint::PublicEndpoint),
  };
}

auto fieldsOf(const TemplateDeployedService&) {
  return std::tuple{
      field("serviceId", &TemplateDeployedService::ServiceID),
      field("key", &TemplateDeployedService::Key),
      field("name", &TemplateDeployedService::Name),
      field("status", &TemplateDeployedService::Status),
      field("endpoints", &TemplateDeployedService::Endpoints),
  };
}

auto fieldsOf(const TemplateDeployedOutput&) {
  return std::tuple{
      field("key", &TemplateDeployedOutput::Key),
      field("label", &TemplateDeployedOutput::Label),
      field("description", &TemplateDeployedOutput::Description),
      field("kind", &TemplateDeployedOutput::Kind),
      field("sensitive", &TemplateDeployedOutput::Sensitive),
      field("value", &TemplateDeployedOutput::Value),
  };
}

auto fieldsOf(const TemplateInstance&) {
  return std::tuple{
      field("id", &TemplateInstance::ID),
      field("templateSlug", &TemplateInstance::TemplateSlug),
      field("projectId", &TemplateInstance::ProjectID),
      field("name", &TemplateInstance::Name),
      field("status", &TemplateInstance::Status),
      field("services", &TemplateInstance::Services),
      field("outputs", &TemplateInstance::Outputs),
      field("createdAt", &TemplateInstance::CreatedAt),
  };
}

auto fieldsOf(const TemplateVariableValue&) {
  return std::tuple{
      field("key", &TemplateVariableValue::Key),
      field("value", &TemplateVariableValue::Value),
  };
}

auto fieldsOf(const TemplateDeployInput&) {
  return std::tuple{
      field("template", &TemplateDeployInput::Template),
      field("name", &TemplateDeployInput::Name),
      field("workspaceSlug", &TemplateDeployInput::WorkspaceSlug, kOmitEmpty),
      field("project", &TemplateDeployInput::Project, kOmitEmpty),
      field("regions", &TemplateDeployInput::Regions, kOmitEmpty),
      field("variables", &TemplateDeployInput::Variables, kOmitEmpty),
  };
}

auto fieldsOf(const TemplateDeployResult&) {
  return std::tuple{
      field("templateInstanceId", &TemplateDeployResult::TemplateInstanceID),
      field("projectId", &TemplateDeployResult::ProjectID),
      field("services", &TemplateDeployResult::Services),
      field("outputs", &TemplateDeployResult::Outputs),
  };
}

auto fieldsOf(const DNSZone&) {
  return std::tuple{
      field("id", &DNSZone::ID),
      field("zone", &DNSZone::Zone),
      field("status", &DNSZone::Status),
      field("error", &DNSZone::Error),
      field("createdAt", &DNSZone::CreatedAt),
  };
}

auto fieldsOf(const ZoneRecord&) {
  return std::tuple{
      field("id", &ZoneRecord::ID),
      field("name", &ZoneRecord::Name),
      field("type", &ZoneRecord::Type),
      field("content", &ZoneRecord::Content),
      field("ttl", &ZoneRecord::TTL),
      field("managed", &ZoneRecord::Managed),
      field("createdAt", &ZoneRecord::CreatedAt),
  };
}

auto fieldsOf(const AddDomainResult&) {
  return std::tuple{
      field("serviceId", &AddDomainResult::ServiceID),
      field("domain", &AddDomainResult::Domain),
      field("status", &AddDomainResult::Status),
      field("message", &AddDomainResult::Message),
  };
}

auto fieldsOf(const RemoveDomainResult&) {
  return std::tuple{
      field("serviceId", &RemoveDomainResult::ServiceID),
      field("message", &RemoveDomainResult::Message),
  };
}

auto fieldsOf(const ChatMessage&) {
  return std::tuple{
      field("seq", &ChatMessage::Seq),           field("messageId", &ChatMessage::MessageID),
      field("senderId", &ChatMessage::SenderID), field("senderName", &ChatMessage::SenderName),
      field("channel", &ChatMessage::Channel),   field("content", &ChatMessage::Content),
      field("metadata", &ChatMessage::Metadata), field("createdAt", &ChatMessage::CreatedAt),
  };
}

auto fieldsOf(const ReadChatResult&) {
  return std::tuple{
      field("messages", &ReadChatResult::Messages),
      field("nextCursor", &ReadChatResult::NextCursor),
      field("hasMore", &ReadChatResult::HasMore),
  };
}

auto fieldsOf(const SendChatResult&) {
  return std::tuple{
      field("seq", &SendChatResult::Seq),
      field("messageId", &SendChatResult::MessageID),
  };
}

auto fieldsOf(const LogsInput&) {
  return std::tuple{
      field("serviceId", &LogsInput::ServiceID),
      field("logType", &LogsInput::LogType),
      field("startTime", &LogsInput::StartTime, kOmitEmpty),
      field("endTime", &LogsInput::EndTime, kOmitEmpty),
      field("query", &LogsInput::Query, kOmitEmpty),
      field("limit", &LogsInput::Limit, kOmitEmpty),
  };
}

auto fieldsOf(const LogEntry&) {
  return std::tuple{
      field("timestamp", &LogEntry::Timestamp),
      field("level", &LogEntry::Level),
      field("message", &LogEntry::Message),
      field("attributes", &LogEntry::Attributes),
  };
}

auto fieldsOf(const LogsResult&) {
  return std::tuple{
      field("entries", &LogsResult::Entries),
      field("hasMore", &LogsResult::HasMore),
  };
}

auto fieldsOf(const MetricDataPoint&) {
  return std::tuple{
      field("timestamp", &MetricDataPoint::Timestamp),
      field("value", &MetricDataPoint::Value),
  };
}

auto fieldsOf(const MetricSeries&) {
  return std::tuple{
      field("metric", &MetricSeries::Metric),
      field("dataPoints", &MetricSeries::DataPoints),
  };
}

auto fieldsOf(const ServiceMetrics&) {
  return std::tuple{
      field("cpuUsage", &ServiceMetrics::CPUUsage),
      field("memoryUsageMB", &ServiceMetrics::MemoryUsageMB),
      field("networkReceiveBytesPerSec", &ServiceMetrics::NetworkReceiveBytesPerSec),
      field("networkTransmitBytesPerSec", &ServiceMetrics::NetworkTransmitBytesPerSec),
      field("memoryLimitMB", &ServiceMetrics::MemoryLimitMB),
      field("cpuLimitVCPUs", &ServiceMetrics::CPULimitVCPUs),
      field("diskUsageMB", &ServiceMetrics::DiskUsageMB),
      field("volumeSizeGi", &ServiceMetrics::VolumeSizeGi),
  };
}

auto fieldsOf(const ExecResult&) {
  return std::tuple{
      field("exitCode", &ExecResult::ExitCode),
      field("stdout", &ExecResult::Stdout),
      field("stderr", &ExecResult::Stderr),
  };
}

auto fieldsOf(const SetSecretsInput&) {
  return std::tuple{
      field("name", &SetSecretsInput::Name, kOmitEmpty),
      field("serviceId", &SetSecretsInput::ServiceID, kOmitEmpty),
      field("project", &SetSecretsInput::Project, kOmitEmpty),
      field("projectId", &SetSecretsInput::ProjectID, kOmitEmpty),
      field("workspaceSlug", &SetSecretsInput::WorkspaceSlug, kOmitEmpty),
      field("envVars", &SetSecretsInput::EnvVars, kNullWhenEmpty),
      field("replace", &SetSecretsInput::Replace, kOmitEmpty),
  };
}

auto fieldsOf(const DeleteSecretsInput&) {
  return std::tuple{
      field("name", &DeleteSecretsInput::Name, kOmitEmpty),
      field("serviceId", &DeleteSecretsInput::ServiceID, kOmitEmpty),
      field("project", &DeleteSecretsInput::Project, kOmitEmpty),
      field("projectId", &DeleteSecretsInput::ProjectID, kOmitEmpty),
      field("workspaceSlug", &DeleteSecretsInput::WorkspaceSlug, kOmitEmpty),
      field("keys", &DeleteSecretsInput::Keys, kNullWhenEmpty),
  };
}

auto fieldsOf(const SetSecretsResult&) {
  return std::tuple{
      field("serviceId", &SetSecretsResult::ServiceID),
      field("name", &SetSecretsResult::Name),
      field("status", &SetSecretsResult::Status),
  };
}

}  // namespace

ORVEX_SDK_JSON_DEFINE(AccountStatus);
ORVEX_SDK_JSON_DEFINE(UsageLineItem);
ORVEX_SDK_JSON_DEFINE(UsageBillBreakdown);
ORVEX_SDK_JSON_DEFINE(Workspace);
ORVEX_SDK_JSON_DEFINE(WorkspaceMember);
ORVEX_SDK_JSON_DEFINE(WorkspaceInvite);
ORVEX_SDK_JSON_DEFINE(Project);
ORVEX_SDK_JSON_DEFINE(ProjectConnection);
ORVEX_SDK_JSON_DEFINE(ServiceConnection);
ORVEX_SDK_JSON_DEFINE(CreateProjectInput);
ORVEX_SDK_JSON_DEFINE(EnvVar);
ORVEX_SDK_JSON_DEFINE(ServicePort);
ORVEX_SDK_JSON_DEFINE(Service);
ORVEX_SDK_JSON_DEFINE(ServicePortInput);
ORVEX_SDK_JSON_DEFINE(VolumeSpec);
ORVEX_SDK_JSON_DEFINE(BucketMountInput);
ORVEX_SDK_JSON_DEFINE(CreateServiceInput);
ORVEX_SDK_JSON_DEFINE(UpdateServiceInput);
ORVEX_SDK_JSON_DEFINE(CreateServiceResult);
ORVEX_SDK_JSON_DEFINE(UpdateServiceResult);
ORVEX_SDK_JSON_DEFINE(DeleteServiceResult);
ORVEX_SDK_JSON_DEFINE(CreateRepoInput);
ORVEX_SDK_JSON_DEFINE(CreateRepoResult);
ORVEX_SDK_JSON_DEFINE(GetRepoTokenInput);
ORVEX_SDK_JSON_DEFINE(GetRepoTokenResult);
ORVEX_SDK_JSON_DEFINE(TemplateVariable);
ORVEX_SDK_JSON_DEFINE(TemplateService);
ORVEX_SDK_JSON_DEFINE(TemplateOutput);
ORVEX_SDK_JSON_DEFINE(Template);
ORVEX_SDK_JSON_DEFINE(TemplateServiceEndpoint);
ORVEX_SDK_JSON_DEFINE(TemplateDeployedService);
ORVEX_SDK_JSON_DEFINE(TemplateDeployedOutput);
ORVEX_SDK_JSON_DEFINE(TemplateInstance);
ORVEX_SDK_JSON_DEFINE(TemplateVariableValue);
ORVEX_SDK_JSON_DEFINE(TemplateDeployInput);
ORVEX_SDK_JSON_DEFINE(TemplateDeployResult);
ORVEX_SDK_JSON_DEFINE(DNSZone);
ORVEX_SDK_JSON_DEFINE(ZoneRecord);
ORVEX_SDK_JSON_DEFINE(AddDomainResult);
ORVEX_SDK_JSON_DEFINE(RemoveDomainResult);
ORVEX_SDK_JSON_DEFINE(ChatMessage);
ORVEX_SDK_JSON_DEFINE(ReadChatResult);
ORVEX_SDK_JSON_DEFINE(SendChatResult);
ORVEX_SDK_JSON_DEFINE(LogsInput);
ORVEX_SDK_JSON_DEFINE(LogEntry);
ORVEX_SDK_JSON_DEFINE(LogsResult);
ORVEX_SDK_JSON_DEFINE(MetricDataPoint);
ORVEX_SDK_JSON_DEFINE(MetricSeries);
ORVEX_SDK_JSON_DEFINE(ServiceMetrics);
ORVEX_SDK_JSON_DEFINE(ExecResult);
ORVEX_SDK_JSON_DEFINE(SetSecretsInput);
ORVEX_SDK_JSON_DEFINE(DeleteSecretsInput);
ORVEX_SDK_JSON_DEFINE(SetSecretsResult);

}  // namespace orvex::sdk
