// The platform's records: what the operations send and what their answers decode into.
//
// Every record maps to JSON with its fields in declaration order (the order the platform and
// the JSON output use). Decoding is lenient: keys a record does not name are ignored, absent
// or null values leave the field's default, and a value of the wrong JSON type is a decoding
// error. Output records write every field; input records leave out exactly the fields noted
// beside them, which is how "only the changed settings" reach the platform.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sys/json.h"

namespace orvex::sdk {

// Declares the JSON mapping of one record (to_json writes it, from_json decodes it).
#define ORVEX_SDK_JSON(Record)                         \
  void to_json(sys::Json& json, const Record& record); \
  void from_json(const sys::Json& json, Record& record)

// ---- Account, billing, workspaces, projects ----

// The signed-in user.
struct AccountStatus {
  std::string id;
  std::string email;
  std::string displayName;
  std::string username;
  std::string githubUsername;  // empty when no GitHub account is linked
  bool hasGitHubOAuth = false;
  bool hasGitHubApp = false;
  std::string defaultWorkspace;
  std::string subscriptionTier;
  std::vector<std::string> githubScopes;
};
ORVEX_SDK_JSON(AccountStatus);

// One billed resource.
struct UsageLineItem {
  std::string quantity;
  std::string unitPrice;
  std::string unit;
  std::int64_t totalCents = 0;
};
ORVEX_SDK_JSON(UsageLineItem);

// The current billing period of one workspace; money in integer cents.
struct UsageBillBreakdown {
  UsageLineItem memory;
  UsageLineItem cpu;
  UsageLineItem egress;
  std::string subtotal;
  std::int64_t includedUsageCents = 0;
  std::int64_t planFeeCents = 0;
  std::int64_t currentBillCents = 0;
  std::string periodStart;
  std::string periodEnd;
};
ORVEX_SDK_JSON(UsageBillBreakdown);

struct Workspace {
  std::string id;  // GraphQL ID: the argument of delete, invite and remove-member
  std::string name;
  std::string slug;
  bool isDefault = false;
  std::string role;  // the user's role in it
  std::string createdAt;
};
ORVEX_SDK_JSON(Workspace);

struct WorkspaceMember {
  std::string id;
  std::string userId;  // the argument of RemoveWorkspaceMember
  std::string email;
  std::string username;
  std::string displayName;
  std::string avatarUrl;
  std::string role;
  std::string joinedAt;
};
ORVEX_SDK_JSON(WorkspaceMember);

struct WorkspaceInvite {
  std::string id;  // the argument of accept, decline and revoke
  std::string workspaceId;
  std::string workspaceName;
  std::string workspaceSlug;
  std::string inviterDisplayName;
  std::string inviteeDisplayName;
  std::string role;
  std::string status;  // "pending", "accepted", "declined", "revoked", ...
  std::string createdAt;
};
ORVEX_SDK_JSON(WorkspaceInvite);

struct Project {
  std::string id;
  std::string name;
  std::string slug;
  std::string createdAt;
  std::string updatedAt;
};
ORVEX_SDK_JSON(Project);

struct CreateProjectInput {
  std::string name;
  std::string workspaceSlug;  // left out when empty
};
ORVEX_SDK_JSON(CreateProjectInput);

// ---- Services ----

struct EnvVar {
  std::string key;
  std::string value;
};
ORVEX_SDK_JSON(EnvVar);

// One exposed port of a running service, as reported (the port number is text here).
struct ServicePort {
  std::string name;
  std::string port;
  std::string protocol;
  std::string visibility;
  std::string internalEndpoint;
  std::string publicEndpoint;
};
ORVEX_SDK_JSON(ServicePort);

struct Service {
  std::string id;
  std::string projectId;
  std::string name;
  std::string subdomain;
  std::string source;  // "repo" or "image"
  std::string repo;
  std::string image;
  std::string branch;
  std::string status;  // "building", "deploying", "active", "running", "failed", ...
  std::string errorMessage;
  std::vector<EnvVar> envVars;
  std::vector<ServicePort> ports;
  std::string gitProvider;
  std::string commitHash;
  std::string memory;  // "256Mi"
  std::string vcpus;   // "0.25"
  std::string customDomain;
  std::string customDomainStatus;
  std::string buildPack;
  std::string buildCommand;
  std::string startCommand;
  std::string publishDirectory;
  std::string rootDirectory;
  std::string dockerfilePath;
  bool teardownEnabled = false;
  std::optional<std::int64_t> teardownOverlapSeconds;   // null when the platform sends none
  std::optional<std::int64_t> teardownDrainingSeconds;  // null when the platform sends none
  std::int64_t destroyTimeoutSeconds = 0;               // 0: persistent
  std::string createdAt;
  std::string updatedAt;
};
ORVEX_SDK_JSON(Service);

// A port to expose; all four fields are always written.
struct ServicePortInput {
  std::string name;
  std::int64_t port = 0;
  std::string protocol;
  std::string visibility;
};
ORVEX_SDK_JSON(ServicePortInput);

struct VolumeSpec {
  std::string name;
  std::string mountPath;
  std::int64_t sizeGi = 0;  // left out when 0
};
ORVEX_SDK_JSON(VolumeSpec);

struct BucketMountInput {
  std::string name;
  std::string mountPath;          // left out when empty
  std::string mode;               // left out when empty
  std::string prefix;             // left out when empty
  std::int64_t syncInterval = 0;  // left out when 0
};
ORVEX_SDK_JSON(BucketMountInput);

// Every field is left out when empty (empty text, 0, false, empty list, absent value); the
// two teardown durations are left out only when absent, so a present 0 is sent.
struct CreateServiceInput {
  std::string name;
  std::string subdomain;
  std::string source;
  std::string repo;
  std::string image;
  std::string host;  // "orvex" or "github"
  std::string branch;
  std::string project;
  std::string workspaceSlug;
  std::string buildPack;
  std::vector<ServicePortInput> ports;
  std::vector<EnvVar> envVars;
  std::string memory;
  std::string vcpus;
  std::string buildCommand;
  std::string startCommand;
  std::string publishDirectory;
  std::string rootDirectory;
  std::string dockerfilePath;
  std::vector<std::string> regions;
  std::vector<VolumeSpec> volumes;
  std::optional<BucketMountInput> bucket;
  std::int64_t destroyTimeoutSeconds = 0;
  bool teardownEnabled = false;
  std::optional<std::int64_t> teardownOverlapSeconds;
  std::optional<std::int64_t> teardownDrainingSeconds;
};
ORVEX_SDK_JSON(CreateServiceInput);

// The first five fields name the service and are left out when empty. Every other field is
// left out when absent (or, for lists, empty) and written when present, even as "" or 0, so
// only the settings that change are sent.
struct UpdateServiceInput {
  std::string name;
  std::string serviceId;
  std::string project;
  std::string projectId;
  std::string workspaceSlug;
  std::optional<std::string> source;
  std::optional<std::string> image;
  std::optional<std::string> repo;
  std::optional<std::string> host;
  std::optional<std::string> branch;
  std::optional<std::string> buildPack;
  std::optional<std::string> memory;
  std::optional<std::string> vcpus;
  std::vector<ServicePortInput> ports;
  std::vector<EnvVar> envVars;
  std::optional<std::string> buildCommand;
  std::optional<std::string> startCommand;
  std::optional<std::string> publishDirectory;
  std::optional<std::string> rootDirectory;
  std::optional<std::string> dockerfilePath;
  std::vector<VolumeSpec> volumes;
  std::optional<BucketMountInput> bucket;
  std::optional<std::int64_t> destroyTimeoutSeconds;
  std::optional<bool> teardownEnabled;
  std::optional<std::int64_t> teardownOverlapSeconds;
  std::optional<std::int64_t> teardownDrainingSeconds;
};
ORVEX_SDK_JSON(UpdateServiceInput);

struct CreateServiceResult {
  std::string serviceId;
  std::string name;
  std::string status;
  std::string repo;
  std::vector<ServicePort> ports;
};
ORVEX_SDK_JSON(CreateServiceResult);

struct UpdateServiceResult {
  std::string serviceId;
  std::string name;
  std::string status;
};
ORVEX_SDK_JSON(UpdateServiceResult);

struct DeleteServiceResult {
  std::string serviceId;
  std::string name;
  std::string message;  // the platform's sentence about the deletion
};
ORVEX_SDK_JSON(DeleteServiceResult);

// ---- Repositories ----

// GraphQL type RepoCreateInput.
struct CreateRepoInput {
  std::string name;
  std::string host;           // left out when empty; "orvex" or "github"
  std::string description;    // left out when empty
  std::string project;        // left out when empty
  std::string workspaceSlug;  // left out when empty
};
ORVEX_SDK_JSON(CreateRepoInput);

struct CreateRepoResult {
  std::string name;
  std::string gitRemote;  // carries a push token
  std::string expiresAt;  // when that token expires
  std::string message;
};
ORVEX_SDK_JSON(CreateRepoResult);

// GraphQL type RepoGetTokenInput.
struct GetRepoTokenInput {
  std::string name;
  std::string host;           // left out when empty
  std::string workspaceSlug;  // left out when empty
};
ORVEX_SDK_JSON(GetRepoTokenInput);

struct GetRepoTokenResult {
  std::string gitRemote;
  std::string expiresAt;
};
ORVEX_SDK_JSON(GetRepoTokenResult);

// ---- Templates ----

struct TemplateVariable {
  std::string key;
  std::string type;
  std::string name;
  std::string description;
  bool required = false;
  bool sensitive = false;
  std::string defaultValue;
  std::vector<std::string> options;
};
ORVEX_SDK_JSON(TemplateVariable);

struct TemplateService {
  std::string key;
  std::string name;
  std::string source;
  std::string image;
  std::string memory;
  std::string vcpus;
};
ORVEX_SDK_JSON(TemplateService);

struct TemplateOutput {
  std::string key;
  std::string label;
  std::string description;
  std::string kind;
  bool sensitive = false;
};
ORVEX_SDK_JSON(TemplateOutput);

struct Template {
  std::string slug;
  std::string name;
  std::string description;
  std::vector<std::string> tags;
  std::string icon;
  std::vector<TemplateVariable> variables;
  std::vector<TemplateService> services;
  std::vector<TemplateOutput> outputs;
};
ORVEX_SDK_JSON(Template);

struct TemplateServiceEndpoint {
  std::string name;
  std::string port;  // text, as in ServicePort
  std::string protocol;
  std::string visibility;
  std::string internalEndpoint;
  std::string publicEndpoint;
};
ORVEX_SDK_JSON(TemplateServiceEndpoint);

struct TemplateDeployedService {
  std::string serviceId;
  std::string key;
  std::string name;
  std::string status;
  std::vector<TemplateServiceEndpoint> endpoints;
};
ORVEX_SDK_JSON(TemplateDeployedService);

struct TemplateDeployedOutput {
  std::string key;
  std::string label;
  std::string description;
  std::string kind;
  bool sensitive = false;
  std::string value;
};
ORVEX_SDK_JSON(TemplateDeployedOutput);

// One deployed template.
struct TemplateInstance {
  std::string id;
  std::string templateSlug;
  std::string projectId;
  std::string name;
  std::string status;
  std::vector<TemplateDeployedService> services;
  std::vector<TemplateDeployedOutput> outputs;
  std::string createdAt;
};
ORVEX_SDK_JSON(TemplateInstance);

struct TemplateVariableValue {
  std::string key;
  std::string value;
};
ORVEX_SDK_JSON(TemplateVariableValue);

struct TemplateDeployInput {
  std::string templateSlug;                      // JSON key "template"; always written
  std::string name;                              // always written
  std::string workspaceSlug;                     // left out when empty
  std::string project;                           // left out when empty
  std::vector<std::string> regions;              // left out when empty
  std::vector<TemplateVariableValue> variables;  // left out when empty
};
ORVEX_SDK_JSON(TemplateDeployInput);

struct TemplateDeployResult {
  std::string templateInstanceId;
  std::string projectId;
  std::vector<TemplateDeployedService> services;
  std::vector<TemplateDeployedOutput> outputs;
};
ORVEX_SDK_JSON(TemplateDeployResult);

// ---- DNS and domains ----

struct DNSZone {
  std::string id;
  std::string zone;  // the domain name
  std::string status;
  std::string error;
  std::string createdAt;
};
ORVEX_SDK_JSON(DNSZone);

struct ZoneRecord {
  std::string id;
  std::string name;
  std::string type;
  std::string content;
  std::int64_t ttl = 0;  // seconds
  bool managed = false;  // maintained by the platform itself
  std::string createdAt;
};
ORVEX_SDK_JSON(ZoneRecord);

struct AddDomainResult {
  std::string serviceId;
  std::string domain;
  std::string status;
  std::string message;
};
ORVEX_SDK_JSON(AddDomainResult);

struct RemoveDomainResult {
  std::string serviceId;
  std::string message;
};
ORVEX_SDK_JSON(RemoveDomainResult);

// ---- Chat ----

struct ChatMessage {
  std::int64_t seq = 0;
  std::string messageId;
  std::string senderId;
  std::string senderName;
  std::string channel;
  std::string content;
  std::string metadata;  // one text value, as the platform sends it
  std::string createdAt;
};
ORVEX_SDK_JSON(ChatMessage);

struct ReadChatResult {
  std::vector<ChatMessage> messages;
  std::int64_t nextCursor = 0;  // pass it to read the next page
  bool hasMore = false;
};
ORVEX_SDK_JSON(ReadChatResult);

struct SendChatResult {
  std::int64_t seq = 0;
  std::string messageId;
};
ORVEX_SDK_JSON(SendChatResult);

// ---- Logs, metrics, exec, secrets ----

struct LogsInput {
  std::string serviceId;   // always written
  std::string logType;     // always written; "BUILD" or "RUNTIME"
  std::string startTime;   // left out when empty
  std::string endTime;     // left out when empty
  std::string query;       // left out when empty
  std::int64_t limit = 0;  // left out when 0
};
ORVEX_SDK_JSON(LogsInput);

struct LogEntry {
  std::string timestamp;
  std::string level;
  std::string message;
  std::string attributes;  // one text value, as the platform sends it
};
ORVEX_SDK_JSON(LogEntry);

struct LogsResult {
  std::vector<LogEntry> entries;
  bool hasMore = false;  // more entries exist beyond the limit
};
ORVEX_SDK_JSON(LogsResult);

// The window of a metrics query, sent as the enumeration's text.
using MetricTimeRange = std::string;
inline constexpr const char* kMetricTimeRangeOneHour = "ONE_HOUR";
inline constexpr const char* kMetricTimeRangeSixHours = "SIX_HOURS";
inline constexpr const char* kMetricTimeRangeTwentyFourHours = "TWENTY_FOUR_HOURS";
inline constexpr const char* kMetricTimeRangeSevenDays = "SEVEN_DAYS";
inline constexpr const char* kMetricTimeRangeThirtyDays = "THIRTY_DAYS";

struct MetricDataPoint {
  std::string timestamp;
  double value = 0;
};
ORVEX_SDK_JSON(MetricDataPoint);

struct MetricSeries {
  std::string metric;
  std::vector<MetricDataPoint> dataPoints;  // in the order the platform sends them
};
ORVEX_SDK_JSON(MetricSeries);

struct ServiceMetrics {
  MetricSeries cpuUsage;                    // vCPUs
  MetricSeries memoryUsageMB;               // megabytes
  MetricSeries networkReceiveBytesPerSec;   // bytes per second
  MetricSeries networkTransmitBytesPerSec;  // bytes per second
  double memoryLimitMB = 0;
  double cpuLimitVCPUs = 0;
  MetricSeries diskUsageMB;
  std::int64_t volumeSizeGi = 0;
};
ORVEX_SDK_JSON(ServiceMetrics);

// The outcome of one command run inside a service; a failing command is a non-zero exit code,
// not a failure of the call.
struct ExecResult {
  std::int64_t exitCode = 0;
  std::string stdOut;  // JSON key "stdout" (the C names are macros on some systems)
  std::string stdErr;  // JSON key "stderr"
};
ORVEX_SDK_JSON(ExecResult);

struct SetSecretsInput {
  std::string name;             // left out when empty
  std::string serviceId;        // left out when empty
  std::string project;          // left out when empty
  std::string projectId;        // left out when empty
  std::string workspaceSlug;    // left out when empty
  std::vector<EnvVar> envVars;  // always written; null when there are none
  bool replace = false;         // left out when false; true removes variables not given
};
ORVEX_SDK_JSON(SetSecretsInput);

struct DeleteSecretsInput {
  std::string name;               // left out when empty
  std::string serviceId;          // left out when empty
  std::string project;            // left out when empty
  std::string projectId;          // left out when empty
  std::string workspaceSlug;      // left out when empty
  std::vector<std::string> keys;  // always written; null when there are none
};
ORVEX_SDK_JSON(DeleteSecretsInput);

// The answer of both secrets mutations.
struct SetSecretsResult {
  std::string serviceId;
  std::string name;
  std::string status;
};
ORVEX_SDK_JSON(SetSecretsResult);

}  // namespace orvex::sdk
