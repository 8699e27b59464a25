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
      field("id", &AccountStatus::id),
      field("email", &AccountStatus::email),
      field("displayName", &AccountStatus::displayName),
      field("username", &AccountStatus::username),
      field("githubUsername", &AccountStatus::githubUsername),
      field("hasGitHubOAuth", &AccountStatus::hasGitHubOAuth),
      field("hasGitHubApp", &AccountStatus::hasGitHubApp),
      field("defaultWorkspace", &AccountStatus::defaultWorkspace),
      field("subscriptionTier", &AccountStatus::subscriptionTier),
      field("githubScopes", &AccountStatus::githubScopes),
  };
}

auto fieldsOf(const UsageLineItem&) {
  return std::tuple{
      field("quantity", &UsageLineItem::quantity),
      field("unitPrice", &UsageLineItem::unitPrice),
      field("unit", &UsageLineItem::unit),
      field("totalCents", &UsageLineItem::totalCents),
  };
}

auto fieldsOf(const UsageBillBreakdown&) {
  return std::tuple{
      field("memory", &UsageBillBreakdown::memory),
      field("cpu", &UsageBillBreakdown::cpu),
      field("egress", &UsageBillBreakdown::egress),
      field("subtotal", &UsageBillBreakdown::subtotal),
      field("includedUsageCents", &UsageBillBreakdown::includedUsageCents),
      field("planFeeCents", &UsageBillBreakdown::planFeeCents),
      field("currentBillCents", &UsageBillBreakdown::currentBillCents),
      field("periodStart", &UsageBillBreakdown::periodStart),
      field("periodEnd", &UsageBillBreakdown::periodEnd),
  };
}

auto fieldsOf(const Workspace&) {
  return std::tuple{
      field("id", &Workspace::id),     field("name", &Workspace::name),
      field("slug", &Workspace::slug), field("isDefault", &Workspace::isDefault),
      field("role", &Workspace::role), field("createdAt", &Workspace::createdAt),
  };
}

auto fieldsOf(const WorkspaceMember&) {
  return std::tuple{
      field("id", &WorkspaceMember::id),
      field("userId", &WorkspaceMember::userId),
      field("email", &WorkspaceMember::email),
      field("username", &WorkspaceMember::username),
      field("displayName", &WorkspaceMember::displayName),
      field("avatarUrl", &WorkspaceMember::avatarUrl),
      field("role", &WorkspaceMember::role),
      field("joinedAt", &WorkspaceMember::joinedAt),
  };
}

auto fieldsOf(const WorkspaceInvite&) {
  return std::tuple{
      field("id", &WorkspaceInvite::id),
      field("workspaceId", &WorkspaceInvite::workspaceId),
      field("workspaceName", &WorkspaceInvite::workspaceName),
      field("workspaceSlug", &WorkspaceInvite::workspaceSlug),
      field("inviterDisplayName", &WorkspaceInvite::inviterDisplayName),
      field("inviteeDisplayName", &WorkspaceInvite::inviteeDisplayName),
      field("role", &WorkspaceInvite::role),
      field("status", &WorkspaceInvite::status),
      field("createdAt", &WorkspaceInvite::createdAt),
  };
}

auto fieldsOf(const Project&) {
  return std::tuple{
      field("id", &Project::id),
      field("name", &Project::name),
      field("slug", &Project::slug),
      field("createdAt", &Project::createdAt),
      field("updatedAt", &Project::updatedAt),
  };
}

auto fieldsOf(const CreateProjectInput&) {
  return std::tuple{
      field("name", &CreateProjectInput::name),
      field("workspaceSlug", &CreateProjectInput::workspaceSlug, kOmitEmpty),
  };
}

auto fieldsOf(const EnvVar&) {
  return std::tuple{
      field("key", &EnvVar::key),
      field("value", &EnvVar::value),
  };
}

auto fieldsOf(const ServicePort&) {
  return std::tuple{
      field("name", &ServicePort::name),
      field("port", &ServicePort::port),
      field("protocol", &ServicePort::protocol),
      field("visibility", &ServicePort::visibility),
      field("internalEndpoint", &ServicePort::internalEndpoint),
      field("publicEndpoint", &ServicePort::publicEndpoint),
  };
}

auto fieldsOf(const Service&) {
  return std::tuple{
      field("id", &Service::id),
      field("projectId", &Service::projectId),
      field("name", &Service::name),
      field("subdomain", &Service::subdomain),
      field("source", &Service::source),
      field("repo", &Service::repo),
      field("image", &Service::image),
      field("branch", &Service::branch),
      field("status", &Service::status),
      field("errorMessage", &Service::errorMessage),
      field("envVars", &Service::envVars),
      field("ports", &Service::ports),
      field("gitProvider", &Service::gitProvider),
      field("commitHash", &Service::commitHash),
      field("memory", &Service::memory),
      field("vcpus", &Service::vcpus),
      field("customDomain", &Service::customDomain),
      field("customDomainStatus", &Service::customDomainStatus),
      field("buildPack", &Service::buildPack),
      field("buildCommand", &Service::buildCommand),
      field("startCommand", &Service::startCommand),
      field("publishDirectory", &Service::publishDirectory),
      field("rootDirectory", &Service::rootDirectory),
      field("dockerfilePath", &Service::dockerfilePath),
      field("teardownEnabled", &Service::teardownEnabled),
      field("teardownOverlapSeconds", &Service::teardownOverlapSeconds),
      field("teardownDrainingSeconds", &Service::teardownDrainingSeconds),
      field("destroyTimeoutSeconds", &Service::destroyTimeoutSeconds),
      field("createdAt", &Service::createdAt),
      field("updatedAt", &Service::updatedAt),
  };
}

auto fieldsOf(const ServicePortInput&) {
  return std::tuple{
      field("name", &ServicePortInput::name),
      field("port", &ServicePortInput::port),
      field("protocol", &ServicePortInput::protocol),
      field("visibility", &ServicePortInput::visibility),
  };
}

auto fieldsOf(const VolumeSpec&) {
  return std::tuple{
      field("name", &VolumeSpec::name),
      field("mountPath", &VolumeSpec::mountPath),
      field("sizeGi", &VolumeSpec::sizeGi, kOmitEmpty),
  };
}

auto fieldsOf(const BucketMountInput&) {
  return std::tuple{
      field("name", &BucketMountInput::name),
      field("mountPath", &BucketMountInput::mountPath, kOmitEmpty),
      field("mode", &BucketMountInput::mode, kOmitEmpty),
      field("prefix", &BucketMountInput::prefix, kOmitEmpty),
      field("syncInterval", &BucketMountInput::syncInterval, kOmitEmpty),
  };
}

auto fieldsOf(const CreateServiceInput&) {
  return std::tuple{
      field("name", &CreateServiceInput::name, kOmitEmpty),
      field("subdomain", &CreateServiceInput::subdomain, kOmitEmpty),
      field("source", &CreateServiceInput::source, kOmitEmpty),
      field("repo", &CreateServiceInput::repo, kOmitEmpty),
      field("image", &CreateServiceInput::image, kOmitEmpty),
      field("host", &CreateServiceInput::host, kOmitEmpty),
      field("branch", &CreateServiceInput::branch, kOmitEmpty),
      field("project", &CreateServiceInput::project, kOmitEmpty),
      field("workspaceSlug", &CreateServiceInput::workspaceSlug, kOmitEmpty),
      field("buildPack", &CreateServiceInput::buildPack, kOmitEmpty),
      field("ports", &CreateServiceInput::ports, kOmitEmpty),
      field("envVars", &CreateServiceInput::envVars, kOmitEmpty),
      field("memory", &CreateServiceInput::memory, kOmitEmpty),
      field("vcpus", &CreateServiceInput::vcpus, kOmitEmpty),
      field("buildCommand", &CreateServiceInput::buildCommand, kOmitEmpty),
      field("startCommand", &CreateServiceInput::startCommand, kOmitEmpty),
      field("publishDirectory", &CreateServiceInput::publishDirectory, kOmitEmpty),
      field("rootDirectory", &CreateServiceInput::rootDirectory, kOmitEmpty),
      field("dockerfilePath", &CreateServiceInput::dockerfilePath, kOmitEmpty),
      field("regions", &CreateServiceInput::regions, kOmitEmpty),
      field("volumes", &CreateServiceInput::volumes, kOmitEmpty),
      field("bucket", &CreateServiceInput::bucket, kOmitEmpty),
      field("destroyTimeoutSeconds", &CreateServiceInput::destroyTimeoutSeconds, kOmitEmpty),
      field("teardownEnabled", &CreateServiceInput::teardownEnabled, kOmitEmpty),
      field("teardownOverlapSeconds", &CreateServiceInput::teardownOverlapSeconds, kOmitEmpty),
      field("teardownDrainingSeconds", &CreateServiceInput::teardownDrainingSeconds, kOmitEmpty),
  };
}

auto fieldsOf(const UpdateServiceInput&) {
  return std::tuple{
      field("name", &UpdateServiceInput::name, kOmitEmpty),
      field("serviceId", &UpdateServiceInput::serviceId, kOmitEmpty),
      field("project", &UpdateServiceInput::project, kOmitEmpty),
      field("projectId", &UpdateServiceInput::projectId, kOmitEmpty),
      field("workspaceSlug", &UpdateServiceInput::workspaceSlug, kOmitEmpty),
      field("source", &UpdateServiceInput::source, kOmitEmpty),
      field("image", &UpdateServiceInput::image, kOmitEmpty),
      field("repo", &UpdateServiceInput::repo, kOmitEmpty),
      field("host", &UpdateServiceInput::host, kOmitEmpty),
      field("branch", &UpdateServiceInput::branch, kOmitEmpty),
      field("buildPack", &UpdateServiceInput::buildPack, kOmitEmpty),
      field("memory", &UpdateServiceInput::memory, kOmitEmpty),
      field("vcpus", &UpdateServiceInput::vcpus, kOmitEmpty),
      field("ports", &UpdateServiceInput::ports, kOmitEmpty),
      field("envVars", &UpdateServiceInput::envVars, kOmitEmpty),
      field("buildCommand", &UpdateServiceInput::buildCommand, kOmitEmpty),
      field("startCommand", &UpdateServiceInput::startCommand, kOmitEmpty),
      field("publishDirectory", &UpdateServiceInput::publishDirectory, kOmitEmpty),
      field("rootDirectory", &UpdateServiceInput::rootDirectory, kOmitEmpty),
      field("dockerfilePath", &UpdateServiceInput::dockerfilePath, kOmitEmpty),
      field("volumes", &UpdateServiceInput::volumes, kOmitEmpty),
      field("bucket", &UpdateServiceInput::bucket, kOmitEmpty),
      field("destroyTimeoutSeconds", &UpdateServiceInput::destroyTimeoutSeconds, kOmitEmpty),
      field("teardownEnabled", &UpdateServiceInput::teardownEnabled, kOmitEmpty),
      field("teardownOverlapSeconds", &UpdateServiceInput::teardownOverlapSeconds, kOmitEmpty),
      field("teardownDrainingSeconds", &UpdateServiceInput::teardownDrainingSeconds, kOmitEmpty),
  };
}

auto fieldsOf(const CreateServiceResult&) {
  return std::tuple{
      field("serviceId", &CreateServiceResult::serviceId),
      field("name", &CreateServiceResult::name),
      field("status", &CreateServiceResult::status),
      field("repo", &CreateServiceResult::repo),
      field("ports", &CreateServiceResult::ports),
  };
}

auto fieldsOf(const UpdateServiceResult&) {
  return std::tuple{
      field("serviceId", &UpdateServiceResult::serviceId),
      field("name", &UpdateServiceResult::name),
      field("status", &UpdateServiceResult::status),
  };
}

auto fieldsOf(const DeleteServiceResult&) {
  return std::tuple{
      field("serviceId", &DeleteServiceResult::serviceId),
      field("name", &DeleteServiceResult::name),
      field("message", &DeleteServiceResult::message),
  };
}

auto fieldsOf(const CreateRepoInput&) {
  return std::tuple{
      field("name", &CreateRepoInput::name),
      field("host", &CreateRepoInput::host, kOmitEmpty),
      field("description", &CreateRepoInput::description, kOmitEmpty),
      field("project", &CreateRepoInput::project, kOmitEmpty),
      field("workspaceSlug", &CreateRepoInput::workspaceSlug, kOmitEmpty),
  };
}

auto fieldsOf(const CreateRepoResult&) {
  return std::tuple{
      field("name", &CreateRepoResult::name),
      field("gitRemote", &CreateRepoResult::gitRemote),
      field("expiresAt", &CreateRepoResult::expiresAt),
      field("message", &CreateRepoResult::message),
  };
}

auto fieldsOf(const GetRepoTokenInput&) {
  return std::tuple{
      field("name", &GetRepoTokenInput::name),
      field("host", &GetRepoTokenInput::host, kOmitEmpty),
      field("workspaceSlug", &GetRepoTokenInput::workspaceSlug, kOmitEmpty),
  };
}

auto fieldsOf(const GetRepoTokenResult&) {
  return std::tuple{
      field("gitRemote", &GetRepoTokenResult::gitRemote),
      field("expiresAt", &GetRepoTokenResult::expiresAt),
  };
}

auto fieldsOf(const TemplateVariable&) {
  return std::tuple{
      field("key", &TemplateVariable::key),
      field("type", &TemplateVariable::type),
      field("name", &TemplateVariable::name),
      field("description", &TemplateVariable::description),
      field("required", &TemplateVariable::required),
      field("sensitive", &TemplateVariable::sensitive),
      field("defaultValue", &TemplateVariable::defaultValue),
      field("options", &TemplateVariable::options),
  };
}

auto fieldsOf(const TemplateService&) {
  return std::tuple{
      field("key", &TemplateService::key),       field("name", &TemplateService::name),
      field("source", &TemplateService::source), field("image", &TemplateService::image),
      field("memory", &TemplateService::memory), field("vcpus", &TemplateService::vcpus),
  };
}

auto fieldsOf(const TemplateOutput&) {
  return std::tuple{
      field("key", &TemplateOutput::key),
      field("label", &TemplateOutput::label),
      field("description", &TemplateOutput::description),
      field("kind", &TemplateOutput::kind),
      field("sensitive", &TemplateOutput::sensitive),
  };
}

auto fieldsOf(const Template&) {
  return std::tuple{
      field("slug", &Template::slug),
      field("name", &Template::name),
      field("description", &Template::description),
      field("tags", &Template::tags),
      field("icon", &Template::icon),
      field("variables", &Template::variables),
      field("services", &Template::services),
      field("outputs", &Template::outputs),
  };
}

auto fieldsOf(const TemplateServiceEndpoint&) {
  return std::tuple{
      field("name", &TemplateServiceEndpoint::name),
      field("port", &TemplateServiceEndpoint::port),
      field("protocol", &TemplateServiceEndpoint::protocol),
      field("visibility", &TemplateServiceEndpoint::visibility),
      field("internalEndpoint", &TemplateServiceEndpoint::internalEndpoint),
      field("publicEndpoint", &TemplateServiceEndpoint::publicEndpoint),
  };
}

auto fieldsOf(const TemplateDeployedService&) {
  return std::tuple{
      field("serviceId", &TemplateDeployedService::serviceId),
      field("key", &TemplateDeployedService::key),
      field("name", &TemplateDeployedService::name),
      field("status", &TemplateDeployedService::status),
      field("endpoints", &TemplateDeployedService::endpoints),
  };
}

auto fieldsOf(const TemplateDeployedOutput&) {
  return std::tuple{
      field("key", &TemplateDeployedOutput::key),
      field("label", &TemplateDeployedOutput::label),
      field("description", &TemplateDeployedOutput::description),
      field("kind", &TemplateDeployedOutput::kind),
      field("sensitive", &TemplateDeployedOutput::sensitive),
      field("value", &TemplateDeployedOutput::value),
  };
}

auto fieldsOf(const TemplateInstance&) {
  return std::tuple{
      field("id", &TemplateInstance::id),
      field("templateSlug", &TemplateInstance::templateSlug),
      field("projectId", &TemplateInstance::projectId),
      field("name", &TemplateInstance::name),
      field("status", &TemplateInstance::status),
      field("services", &TemplateInstance::services),
      field("outputs", &TemplateInstance::outputs),
      field("createdAt", &TemplateInstance::createdAt),
  };
}

auto fieldsOf(const TemplateVariableValue&) {
  return std::tuple{
      field("key", &TemplateVariableValue::key),
      field("value", &TemplateVariableValue::value),
  };
}

auto fieldsOf(const TemplateDeployInput&) {
  return std::tuple{
      field("template", &TemplateDeployInput::templateSlug),
      field("name", &TemplateDeployInput::name),
      field("workspaceSlug", &TemplateDeployInput::workspaceSlug, kOmitEmpty),
      field("project", &TemplateDeployInput::project, kOmitEmpty),
      field("regions", &TemplateDeployInput::regions, kOmitEmpty),
      field("variables", &TemplateDeployInput::variables, kOmitEmpty),
  };
}

auto fieldsOf(const TemplateDeployResult&) {
  return std::tuple{
      field("templateInstanceId", &TemplateDeployResult::templateInstanceId),
      field("projectId", &TemplateDeployResult::projectId),
      field("services", &TemplateDeployResult::services),
      field("outputs", &TemplateDeployResult::outputs),
  };
}

auto fieldsOf(const DNSZone&) {
  return std::tuple{
      field("id", &DNSZone::id),
      field("zone", &DNSZone::zone),
      field("status", &DNSZone::status),
      field("error", &DNSZone::error),
      field("createdAt", &DNSZone::createdAt),
  };
}

auto fieldsOf(const ZoneRecord&) {
  return std::tuple{
      field("id", &ZoneRecord::id),
      field("name", &ZoneRecord::name),
      field("type", &ZoneRecord::type),
      field("content", &ZoneRecord::content),
      field("ttl", &ZoneRecord::ttl),
      field("managed", &ZoneRecord::managed),
      field("createdAt", &ZoneRecord::createdAt),
  };
}

auto fieldsOf(const AddDomainResult&) {
  return std::tuple{
      field("serviceId", &AddDomainResult::serviceId),
      field("domain", &AddDomainResult::domain),
      field("status", &AddDomainResult::status),
      field("message", &AddDomainResult::message),
  };
}

auto fieldsOf(const RemoveDomainResult&) {
  return std::tuple{
      field("serviceId", &RemoveDomainResult::serviceId),
      field("message", &RemoveDomainResult::message),
  };
}

auto fieldsOf(const ChatMessage&) {
  return std::tuple{
      field("seq", &ChatMessage::seq),           field("messageId", &ChatMessage::messageId),
      field("senderId", &ChatMessage::senderId), field("senderName", &ChatMessage::senderName),
      field("channel", &ChatMessage::channel),   field("content", &ChatMessage::content),
      field("metadata", &ChatMessage::metadata), field("createdAt", &ChatMessage::createdAt),
  };
}

auto fieldsOf(const ReadChatResult&) {
  return std::tuple{
      field("messages", &ReadChatResult::messages),
      field("nextCursor", &ReadChatResult::nextCursor),
      field("hasMore", &ReadChatResult::hasMore),
  };
}

auto fieldsOf(const SendChatResult&) {
  return std::tuple{
      field("seq", &SendChatResult::seq),
      field("messageId", &SendChatResult::messageId),
  };
}

auto fieldsOf(const LogsInput&) {
  return std::tuple{
      field("serviceId", &LogsInput::serviceId),
      field("logType", &LogsInput::logType),
      field("startTime", &LogsInput::startTime, kOmitEmpty),
      field("endTime", &LogsInput::endTime, kOmitEmpty),
      field("query", &LogsInput::query, kOmitEmpty),
      field("limit", &LogsInput::limit, kOmitEmpty),
  };
}

auto fieldsOf(const LogEntry&) {
  return std::tuple{
      field("timestamp", &LogEntry::timestamp),
      field("level", &LogEntry::level),
      field("message", &LogEntry::message),
      field("attributes", &LogEntry::attributes),
  };
}

auto fieldsOf(const LogsResult&) {
  return std::tuple{
      field("entries", &LogsResult::entries),
      field("hasMore", &LogsResult::hasMore),
  };
}

auto fieldsOf(const MetricDataPoint&) {
  return std::tuple{
      field("timestamp", &MetricDataPoint::timestamp),
      field("value", &MetricDataPoint::value),
  };
}

auto fieldsOf(const MetricSeries&) {
  return std::tuple{
      field("metric", &MetricSeries::metric),
      field("dataPoints", &MetricSeries::dataPoints),
  };
}

auto fieldsOf(const ServiceMetrics&) {
  return std::tuple{
      field("cpuUsage", &ServiceMetrics::cpuUsage),
      field("memoryUsageMB", &ServiceMetrics::memoryUsageMB),
      field("networkReceiveBytesPerSec", &ServiceMetrics::networkReceiveBytesPerSec),
      field("networkTransmitBytesPerSec", &ServiceMetrics::networkTransmitBytesPerSec),
      field("memoryLimitMB", &ServiceMetrics::memoryLimitMB),
      field("cpuLimitVCPUs", &ServiceMetrics::cpuLimitVCPUs),
      field("diskUsageMB", &ServiceMetrics::diskUsageMB),
      field("volumeSizeGi", &ServiceMetrics::volumeSizeGi),
  };
}

auto fieldsOf(const ExecResult&) {
  return std::tuple{
      field("exitCode", &ExecResult::exitCode),
      field("stdout", &ExecResult::stdOut),
      field("stderr", &ExecResult::stdErr),
  };
}

auto fieldsOf(const SetSecretsInput&) {
  return std::tuple{
      field("name", &SetSecretsInput::name, kOmitEmpty),
      field("serviceId", &SetSecretsInput::serviceId, kOmitEmpty),
      field("project", &SetSecretsInput::project, kOmitEmpty),
      field("projectId", &SetSecretsInput::projectId, kOmitEmpty),
      field("workspaceSlug", &SetSecretsInput::workspaceSlug, kOmitEmpty),
      field("envVars", &SetSecretsInput::envVars, kNullWhenEmpty),
      field("replace", &SetSecretsInput::replace, kOmitEmpty),
  };
}

auto fieldsOf(const DeleteSecretsInput&) {
  return std::tuple{
      field("name", &DeleteSecretsInput::name, kOmitEmpty),
      field("serviceId", &DeleteSecretsInput::serviceId, kOmitEmpty),
      field("project", &DeleteSecretsInput::project, kOmitEmpty),
      field("projectId", &DeleteSecretsInput::projectId, kOmitEmpty),
      field("workspaceSlug", &DeleteSecretsInput::workspaceSlug, kOmitEmpty),
      field("keys", &DeleteSecretsInput::keys, kNullWhenEmpty),
  };
}

auto fieldsOf(const SetSecretsResult&) {
  return std::tuple{
      field("serviceId", &SetSecretsResult::serviceId),
      field("name", &SetSecretsResult::name),
      field("status", &SetSecretsResult::status),
  };
}

}  // namespace

void to_json(sys::Json& json, const AccountStatus& record) {
  codec::encodeRecord(json, record, fieldsOf(record));
}
void from_json(const sys::Json& json, AccountStatus& record) {
  codec::decodeRecord(json, record, fieldsOf(record));
}

void to_json(sys::Json& json, const UsageLineItem& record) {
  codec::encodeRecord(json, record, fieldsOf(record));
}
void from_json(const sys::Json& json, UsageLineItem& record) {
  codec::decodeRecord(json, record, fieldsOf(record));
}

void to_json(sys::Json& json, const UsageBillBreakdown& record) {
  codec::encodeRecord(json, record, fieldsOf(record));
}
void from_json(const sys::Json& json, UsageBillBreakdown& record) {
  codec::decodeRecord(json, record, fieldsOf(record));
}

void to_json(sys::Json& json, const Workspace& record) {
  codec::encodeRecord(json, record, fieldsOf(record));
}
void from_json(const sys::Json& json, Workspace& record) {
  codec::decodeRecord(json, record, fieldsOf(record));
}

void to_json(sys::Json& json, const WorkspaceMember& record) {
  codec::encodeRecord(json, record, fieldsOf(record));
}
void from_json(const sys::Json& json, WorkspaceMember& record) {
  codec::decodeRecord(json, record, fieldsOf(record));
}

void to_json(sys::Json& json, const WorkspaceInvite& record) {
  codec::encodeRecord(json, record, fieldsOf(record));
}
void from_json(const sys::Json& json, WorkspaceInvite& record) {
  codec::decodeRecord(json, record, fieldsOf(record));
}

void to_json(sys::Json& json, const Project& record) {
  codec::encodeRecord(json, record, fieldsOf(record));
}
void from_json(const sys::Json& json, Project& record) {
  codec::decodeRecord(json, record, fieldsOf(record));
}

void to_json(sys::Json& json, const CreateProjectInput& record) {
  codec::encodeRecord(json, record, fieldsOf(record));
}
void from_json(const sys::Json& json, CreateProjectInput& record) {
  codec::decodeRecord(json, record, fieldsOf(record));
}

void to_json(sys::Json& json, const EnvVar& record) {
  codec::encodeRecord(json, record, fieldsOf(record));
}
void from_json(const sys::Json& json, EnvVar& record) {
  codec::decodeRecord(json, record, fieldsOf(record));
}

void to_json(sys::Json& json, const ServicePort& record) {
  codec::encodeRecord(json, record, fieldsOf(record));
}
void from_json(const sys::Json& json, ServicePort& record) {
  codec::decodeRecord(json, record, fieldsOf(record));
}

void to_json(sys::Json& json, const Service& record) {
  codec::encodeRecord(json, record, fieldsOf(record));
}
void from_json(const sys::Json& json, Service& record) {
  codec::decodeRecord(json, record, fieldsOf(record));
}

void to_json(sys::Json& json, const ServicePortInput& record) {
  codec::encodeRecord(json, record, fieldsOf(record));
}
void from_json(const sys::Json& json, ServicePortInput& record) {
  codec::decodeRecord(json, record, fieldsOf(record));
}

void to_json(sys::Json& json, const VolumeSpec& record) {
  codec::encodeRecord(json, record, fieldsOf(record));
}
void from_json(const sys::Json& json, VolumeSpec& record) {
  codec::decodeRecord(json, record, fieldsOf(record));
}

void to_json(sys::Json& json, const BucketMountInput& record) {
  codec::encodeRecord(json, record, fieldsOf(record));
}
void from_json(const sys::Json& json, BucketMountInput& record) {
  codec::decodeRecord(json, record, fieldsOf(record));
}

void to_json(sys::Json& json, const CreateServiceInput& record) {
  codec::encodeRecord(json, record, fieldsOf(record));
}
void from_json(const sys::Json& json, CreateServiceInput& record) {
  codec::decodeRecord(json, record, fieldsOf(record));
}

void to_json(sys::Json& json, const UpdateServiceInput& record) {
  codec::encodeRecord(json, record, fieldsOf(record));
}
void from_json(const sys::Json& json, UpdateServiceInput& record) {
  codec::decodeRecord(json, record, fieldsOf(record));
}

void to_json(sys::Json& json, const CreateServiceResult& record) {
  codec::encodeRecord(json, record, fieldsOf(record));
}
void from_json(const sys::Json& json, CreateServiceResult& record) {
  codec::decodeRecord(json, record, fieldsOf(record));
}

void to_json(sys::Json& json, const UpdateServiceResult& record) {
  codec::encodeRecord(json, record, fieldsOf(record));
}
void from_json(const sys::Json& json, UpdateServiceResult& record) {
  codec::decodeRecord(json, record, fieldsOf(record));
}

void to_json(sys::Json& json, const DeleteServiceResult& record) {
  codec::encodeRecord(json, record, fieldsOf(record));
}
void from_json(const sys::Json& json, DeleteServiceResult& record) {
  codec::decodeRecord(json, record, fieldsOf(record));
}

void to_json(sys::Json& json, const CreateRepoInput& record) {
  codec::encodeRecord(json, record, fieldsOf(record));
}
void from_json(const sys::Json& json, CreateRepoInput& record) {
  codec::decodeRecord(json, record, fieldsOf(record));
}

void to_json(sys::Json& json, const CreateRepoResult& record) {
  codec::encodeRecord(json, record, fieldsOf(record));
}
void from_json(const sys::Json& json, CreateRepoResult& record) {
  codec::decodeRecord(json, record, fieldsOf(record));
}

void to_json(sys::Json& json, const GetRepoTokenInput& record) {
  codec::encodeRecord(json, record, fieldsOf(record));
}
void from_json(const sys::Json& json, GetRepoTokenInput& record) {
  codec::decodeRecord(json, record, fieldsOf(record));
}

void to_json(sys::Json& json, const GetRepoTokenResult& record) {
  codec::encodeRecord(json, record, fieldsOf(record));
}
void from_json(const sys::Json& json, GetRepoTokenResult& record) {
  codec::decodeRecord(json, record, fieldsOf(record));
}

void to_json(sys::Json& json, const TemplateVariable& record) {
  codec::encodeRecord(json, record, fieldsOf(record));
}
void from_json(const sys::Json& json, TemplateVariable& record) {
  codec::decodeRecord(json, record, fieldsOf(record));
}

void to_json(sys::Json& json, const TemplateService& record) {
  codec::encodeRecord(json, record, fieldsOf(record));
}
void from_json(const sys::Json& json, TemplateService& record) {
  codec::decodeRecord(json, record, fieldsOf(record));
}

void to_json(sys::Json& json, const TemplateOutput& record) {
  codec::encodeRecord(json, record, fieldsOf(record));
}
void from_json(const sys::Json& json, TemplateOutput& record) {
  codec::decodeRecord(json, record, fieldsOf(record));
}

void to_json(sys::Json& json, const Template& record) {
  codec::encodeRecord(json, record, fieldsOf(record));
}
void from_json(const sys::Json& json, Template& record) {
  codec::decodeRecord(json, record, fieldsOf(record));
}

void to_json(sys::Json& json, const TemplateServiceEndpoint& record) {
  codec::encodeRecord(json, record, fieldsOf(record));
}
void from_json(const sys::Json& json, TemplateServiceEndpoint& record) {
  codec::decodeRecord(json, record, fieldsOf(record));
}

void to_json(sys::Json& json, const TemplateDeployedService& record) {
  codec::encodeRecord(json, record, fieldsOf(record));
}
void from_json(const sys::Json& json, TemplateDeployedService& record) {
  codec::decodeRecord(json, record, fieldsOf(record));
}

void to_json(sys::Json& json, const TemplateDeployedOutput& record) {
  codec::encodeRecord(json, record, fieldsOf(record));
}
void from_json(const sys::Json& json, TemplateDeployedOutput& record) {
  codec::decodeRecord(json, record, fieldsOf(record));
}

void to_json(sys::Json& json, const TemplateInstance& record) {
  codec::encodeRecord(json, record, fieldsOf(record));
}
void from_json(const sys::Json& json, TemplateInstance& record) {
  codec::decodeRecord(json, record, fieldsOf(record));
}

void to_json(sys::Json& json, const TemplateVariableValue& record) {
  codec::encodeRecord(json, record, fieldsOf(record));
}
void from_json(const sys::Json& json, TemplateVariableValue& record) {
  codec::decodeRecord(json, record, fieldsOf(record));
}

void to_json(sys::Json& json, const TemplateDeployInput& record) {
  codec::encodeRecord(json, record, fieldsOf(record));
}
void from_json(const sys::Json& json, TemplateDeployInput& record) {
  codec::decodeRecord(json, record, fieldsOf(record));
}

void to_json(sys::Json& json, const TemplateDeployResult& record) {
  codec::encodeRecord(json, record, fieldsOf(record));
}
void from_json(const sys::Json& json, TemplateDeployResult& record) {
  codec::decodeRecord(json, record, fieldsOf(record));
}

void to_json(sys::Json& json, const DNSZone& record) {
  codec::encodeRecord(json, record, fieldsOf(record));
}
void from_json(const sys::Json& json, DNSZone& record) {
  codec::decodeRecord(json, record, fieldsOf(record));
}

void to_json(sys::Json& json, const ZoneRecord& record) {
  codec::encodeRecord(json, record, fieldsOf(record));
}
void from_json(const sys::Json& json, ZoneRecord& record) {
  codec::decodeRecord(json, record, fieldsOf(record));
}

void to_json(sys::Json& json, const AddDomainResult& record) {
  codec::encodeRecord(json, record, fieldsOf(record));
}
void from_json(const sys::Json& json, AddDomainResult& record) {
  codec::decodeRecord(json, record, fieldsOf(record));
}

void to_json(sys::Json& json, const RemoveDomainResult& record) {
  codec::encodeRecord(json, record, fieldsOf(record));
}
void from_json(const sys::Json& json, RemoveDomainResult& record) {
  codec::decodeRecord(json, record, fieldsOf(record));
}

void to_json(sys::Json& json, const ChatMessage& record) {
  codec::encodeRecord(json, record, fieldsOf(record));
}
void from_json(const sys::Json& json, ChatMessage& record) {
  codec::decodeRecord(json, record, fieldsOf(record));
}

void to_json(sys::Json& json, const ReadChatResult& record) {
  codec::encodeRecord(json, record, fieldsOf(record));
}
void from_json(const sys::Json& json, ReadChatResult& record) {
  codec::decodeRecord(json, record, fieldsOf(record));
}

void to_json(sys::Json& json, const SendChatResult& record) {
  codec::encodeRecord(json, record, fieldsOf(record));
}
void from_json(const sys::Json& json, SendChatResult& record) {
  codec::decodeRecord(json, record, fieldsOf(record));
}

void to_json(sys::Json& json, const LogsInput& record) {
  codec::encodeRecord(json, record, fieldsOf(record));
}
void from_json(const sys::Json& json, LogsInput& record) {
  codec::decodeRecord(json, record, fieldsOf(record));
}

void to_json(sys::Json& json, const LogEntry& record) {
  codec::encodeRecord(json, record, fieldsOf(record));
}
void from_json(const sys::Json& json, LogEntry& record) {
  codec::decodeRecord(json, record, fieldsOf(record));
}

void to_json(sys::Json& json, const LogsResult& record) {
  codec::encodeRecord(json, record, fieldsOf(record));
}
void from_json(const sys::Json& json, LogsResult& record) {
  codec::decodeRecord(json, record, fieldsOf(record));
}

void to_json(sys::Json& json, const MetricDataPoint& record) {
  codec::encodeRecord(json, record, fieldsOf(record));
}
void from_json(const sys::Json& json, MetricDataPoint& record) {
  codec::decodeRecord(json, record, fieldsOf(record));
}

void to_json(sys::Json& json, const MetricSeries& record) {
  codec::encodeRecord(json, record, fieldsOf(record));
}
void from_json(const sys::Json& json, MetricSeries& record) {
  codec::decodeRecord(json, record, fieldsOf(record));
}

void to_json(sys::Json& json, const ServiceMetrics& record) {
  codec::encodeRecord(json, record, fieldsOf(record));
}
void from_json(const sys::Json& json, ServiceMetrics& record) {
  codec::decodeRecord(json, record, fieldsOf(record));
}

void to_json(sys::Json& json, const ExecResult& record) {
  codec::encodeRecord(json, record, fieldsOf(record));
}
void from_json(const sys::Json& json, ExecResult& record) {
  codec::decodeRecord(json, record, fieldsOf(record));
}

void to_json(sys::Json& json, const SetSecretsInput& record) {
  codec::encodeRecord(json, record, fieldsOf(record));
}
void from_json(const sys::Json& json, SetSecretsInput& record) {
  codec::decodeRecord(json, record, fieldsOf(record));
}

void to_json(sys::Json& json, const DeleteSecretsInput& record) {
  codec::encodeRecord(json, record, fieldsOf(record));
}
void from_json(const sys::Json& json, DeleteSecretsInput& record) {
  codec::decodeRecord(json, record, fieldsOf(record));
}

void to_json(sys::Json& json, const SetSecretsResult& record) {
  codec::encodeRecord(json, record, fieldsOf(record));
}
void from_json(const sys::Json& json, SetSecretsResult& record) {
  codec::decodeRecord(json, record, fieldsOf(record));
}

}  // namespace orvex::sdk
