// The platform's records: what the operations send and what their answers decode into.
//
// Every record maps to JSON with its fields in declaration order (the order the platform and
// the JSON output use). Decoding is lenient: keys a record does not name are ignored, absent
// or null values leave the field's default, and a value of the wrong JSON type is a decoding
// error. Output records write every field; input records leave out exactly the fields noted
// beside them, which is how "only the changed settings" reach the platform.
//
// Field names are the JSON keys in upper camel case with initialisms in capitals ("serviceId" is
// ServiceID, "vcpus" VCPUs, "ttl" TTL); records.cpp lists each record's keys.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sys/json_fwd.h"

namespace orvex::sdk {

namespace codec {
struct Decoding;  // sdk/codec.h
}

// Declares the JSON mapping of one record (to_json writes it, from_json decodes it, decodeTree
// decodes it within an answer's limits, readJSON decodes it straight from the text when it can,
// writeJSON writes its text straight; see sdk/codec.h).
#define ORVEX_SDK_JSON(Record)                                                       \
  void to_json(sys::Json& json, const Record& record);                               \
  void from_json(const sys::Json& json, Record& record);                             \
  void decodeTree(const sys::Json& json, Record& record, codec::Decoding& decoding); \
  bool readJSON(sys::JSONReader& in, Record& record);                                \
  void writeJSON(sys::JSONWriter& out, const Record& record)

// ---- Account, billing, workspaces, projects ----

// The signed-in user.
struct AccountStatus {
  std::string ID;
  std::string Email;
  std::string DisplayName;
  std::string Username;
  std::string GitHubUsername;  // empty when no GitHub account is linked
  bool HasGitHubOAuth = false;
  bool HasGitHubApp = false;
  std::string DefaultWorkspace;
  std::string SubscriptionTier;
  std::vector<std::string> GitHubScopes;
};
ORVEX_SDK_JSON(AccountStatus);

// One billed resource.
struct UsageLineItem {
  std::string Quantity;
  std::string UnitPrice;
  std::string Unit;
  std::int64_t TotalCents = 0;
};
ORVEX_SDK_JSON(UsageLineItem);

// The current billing period of one workspace; money in integer cents.
struct UsageBillBreakdown {
  UsageLineItem Memory;
  UsageLineItem CPU;
  UsageLineItem Egress;
  std::string Subtotal;
  std::int64_t IncludedUsageCents = 0;
  std::int64_t PlanFeeCents = 0;
  std::int64_t CurrentBillCents = 0;
  std::string PeriodStart;
  std::string PeriodEnd;
};
ORVEX_SDK_JSON(UsageBillBreakdown);

struct Workspace {
  std::string ID;  // GraphQL ID: the argument of delete, invite and remove-member
  std::string Name;
  std::string Slug;
  bool IsDefault = false;
  std::string Role;  // the user's role in it
  std::string CreatedAt;
};
ORVEX_SDK_JSON(Workspace);

struct WorkspaceMember {
  std::string ID;
  std::string UserID;  // the argument of RemoveWorkspaceMember
  std::string Email;
  std::string Username;
  std::string DisplayName;
  std::string AvatarURL;
  std::string Role;
  std::string JoinedAt;
};
ORVEX_SDK_JSON(WorkspaceMember);

struct WorkspaceInvite {
  std::string ID;  // the argument of accept, decline and revoke
  std::string WorkspaceID;
  std::string WorkspaceName;
  std::string WorkspaceSlug;
  std::string InviterDisplayName;
  std::string InviteeDisplayName;
  std::string Role;
  std::string Status;  // "pending", "accepted", "declined", "revoked", ...
  std::string CreatedAt;
};
ORVEX_SDK_JSON(WorkspaceInvite);

struct Project {
  std::string ID;
  std::string Name;
  std::string Slug;
  std::string CreatedAt;
  std::string UpdatedAt;
};
ORVEX_SDK_JSON(Project);

// The page of projects a list answers with.
struct ProjectConnection {
  std::vector<Project> Nodes;
};
ORVEX_SDK_JSON(ProjectConnection);

struct CreateProjectInput {
  std::string Name;
  std::string WorkspaceSlug;  // left out when empty
};
ORVEX_SDK_JSON(CreateProjectInput);

// ---- Services ----

struct EnvVar {
  std::string Key;
  std::string Value;
};
ORVEX_SDK_JSON(EnvVar);

// One exposed port of a running service, as reported (the port number is text here).
struct ServicePort {
  std::string Name;
  std::string Port;
  std::string Protocol;
  std::string Visibility;
  std::string InternalEndpoint;
  std::string PublicEndpoint;
};
ORVEX_SDK_JSON(ServicePort);

struct Service {
  std::string ID;
  std::string ProjectID;
  std::string Name;
  std::string Subdomain;
  std::string Source;  // "repo" or "image"
  std::string Repo;
  std::string Image;
  std::string Branch;
  std::string Status;  // "building", "deploying", "active", "running", "failed", ...
  std::string ErrorMessage;
  std::vector<EnvVar> EnvVars;
  std::vector<ServicePort> Ports;
  std::string GitProvider;
  std::string CommitHash;
  std::string Memory;  // "256Mi"
  std::string VCPUs;   // "0.25"
  std::string CustomDomain;
  std::string CustomDomainStatus;
  std::string BuildPack;
  std::string BuildCommand;
  std::string StartCommand;
  std::string PublishDirectory;
  std::string RootDirectory;
  std::string DockerfilePath;
  bool TeardownEnabled = false;
  std::optional<std::int64_t> TeardownOverlapSeconds;   // null when the platform sends none
  std::optional<std::int64_t> TeardownDrainingSeconds;  // null when the platform sends none
  std::int64_t DestroyTimeoutSeconds = 0;               // 0: persistent
  std::string CreatedAt;
  std::string UpdatedAt;
};
ORVEX_SDK_JSON(Service);

// A port to expose; all four fields are always written.
struct ServicePortInput {
  std::string Name;
  std::int64_t Port = 0;
  std::string Protocol;
  std::string Visibility;
};
ORVEX_SDK_JSON(ServicePortInput);

struct VolumeSpec {
  std::string Name;
  std::string MountPath;
  std::int64_t SizeGi = 0;  // left out when 0
};
ORVEX_SDK_JSON(VolumeSpec);

struct BucketMountInput {
  std::string Name;
  std::string MountPath;          // left out when empty
  std::string Mode;               // left out when empty
  std::string Prefix;             // left out when empty
  std::int64_t SyncInterval = 0;  // left out when 0
};
ORVEX_SDK_JSON(BucketMountInput);

// Every field is left out when empty (empty text, 0, false, empty list, absent value); the
// two teardown durations are left out only when absent, so a present 0 is sent.
struct CreateServiceInput {
  std::string Name;
  std::string Subdomain;
  std::string Source;
  std::string Repo;
  std::string Image;
  std::string Host;  // "orvex" or "github"
  std::string Branch;
  std::string Project;
  std::string WorkspaceSlug;
  std::string BuildPack;
  std::vector<ServicePortInput> Ports;
  std::vector<EnvVar> EnvVars;
  std::string Memory;
  std::string VCPUs;
  std::string BuildCommand;
  std::string StartCommand;
  std::string PublishDirectory;
  std::string RootDirectory;
  std::string DockerfilePath;
  std::vector<std::string> Regions;
  std::vector<VolumeSpec> Volumes;
  std::optional<BucketMountInput> Bucket;
  std::int64_t DestroyTimeoutSeconds = 0;
  bool TeardownEnabled = false;
  std::optional<std::int64_t> TeardownOverlapSeconds;
  std::optional<std::int64_t> TeardownDrainingSeconds;
};
ORVEX_SDK_JSON(CreateServiceInput);

// The first five fields name the service and are left out when empty. Every other field is
// left out when absent (or, for lists, empty) and written when present, even as "" or 0, so
// only the settings that change are sent.
struct UpdateServiceInput {
  std::string Name;
  std::string ServiceID;
  std::string Project;
  std::string ProjectID;
  std::string WorkspaceSlug;
  std::optional<std::string> Source;
  std::optional<std::string> Image;
  std::optional<std::string> Repo;
  std::optional<std::string> Host;
  std::optional<std::string> Branch;
  std::optional<std::string> BuildPack;
  std::optional<std::string> Memory;
  std::optional<std::string> VCPUs;
  std::vector<ServicePortInput> Ports;
  std::vector<EnvVar> EnvVars;
  std::optional<std::string> BuildCommand;
  std::optional<std::string> StartCommand;
  std::optional<std::string> PublishDirectory;
  std::optional<std::string> RootDirectory;
  std::optional<std::string> DockerfilePath;
  std::vector<VolumeSpec> Volumes;
  std::optional<BucketMountInput> Bucket;
  std::optional<std::int64_t> DestroyTimeoutSeconds;
  std::optional<bool> TeardownEnabled;
  std::optional<std::int64_t> TeardownOverlapSeconds;
  std::optional<std::int64_t> TeardownDrainingSeconds;
};
ORVEX_SDK_JSON(UpdateServiceInput);

struct CreateServiceResult {
  std::string ServiceID;
  std::string Name;
  std::string Status;
  std::string Repo;
  std::vector<ServicePort> Ports;
};
ORVEX_SDK_JSON(CreateServiceResult);

struct UpdateServiceResult {
  std::string ServiceID;
  std::string Name;
  std::string Status;
};
ORVEX_SDK_JSON(UpdateServiceResult);

struct DeleteServiceResult {
  std::string ServiceID;
  std::string Name;
  std::string Message;  // the platform's sentence about the deletion
};
ORVEX_SDK_JSON(DeleteServiceResult);

// The page of services a list answers with.
struct ServiceConnection {
  std::vector<Service> Nodes;
};
ORVEX_SDK_JSON(ServiceConnection);

// ---- Repositories ----

// GraphQL type RepoCreateInput.
struct CreateRepoInput {
  std::string Name;
  std::string Host;           // left out when empty; "orvex" or "github"
  std::string Description;    // left out when empty
  std::string Project;        // left out when empty
  std::string WorkspaceSlug;  // left out when empty
};
ORVEX_SDK_JSON(CreateRepoInput);

struct CreateRepoResult {
  std::string Name;
  std::string GitRemote;  // carries a push token
  std::string ExpiresAt;  // when that token expires
  std::string Message;
};
ORVEX_SDK_JSON(CreateRepoResult);

// GraphQL type RepoGetTokenInput.
struct GetRepoTokenInput {
  std::string Name;
  std::string Host;           // left out when empty
  std::string WorkspaceSlug;  // left out when empty
};
ORVEX_SDK_JSON(GetRepoTokenInput);

struct GetRepoTokenResult {
  std::string GitRemote;
  std::string ExpiresAt;
};
ORVEX_SDK_JSON(GetRepoTokenResult);

// ---- Templates ----

struct TemplateVariable {
  std::string Key;
  std::string Type;
  std::string Name;
  std::string Description;
  bool Required = false;
  bool Sensitive = false;
  std::string DefaultValue;
  std::vector<std::string> Options;
};
ORVEX_SDK_JSON(TemplateVariable);

struct TemplateService {
  std::string Key;
  std::string Name;
  std::string Source;
  std::string Image;
  std::string Memory;
  std::string VCPUs;
};
ORVEX_SDK_JSON(TemplateService);

struct TemplateOutput {
  std::string Key;
  std::string Label;
  std::string Description;
  std::string Kind;
  bool Sensitive = false;
};
ORVEX_SDK_JSON(TemplateOutput);

struct Template {
  std::string Slug;
  std::string Name;
  std::string Description;
  std::vector<std::string> Tags;
  std::string Icon;
  std::vector<TemplateVariable> Variables;
  std::vector<TemplateService> Services;
  std::vector<TemplateOutput> Outputs;
};
ORVEX_SDK_JSON(Template);

struct TemplateServiceEndpoint {
  std::string Name;
  std::string Port;  // text, as in ServicePort
  std::string Protocol;
  std::string Visibility;
  std::string InternalEndpoint;
  std::string PublicEndpoint;
};
ORVEX_SDK_JSON(TemplateServiceEndpoint);

struct TemplateDeployedService {
  std::string ServiceID;
  std::string Key;
  std::string Name;
  std::string Status;
  std::vector<TemplateServiceEndpoint> Endpoints;
};
ORVEX_SDK_JSON(TemplateDeployedService);

struct TemplateDeployedOutput {
  std::string Key;
  std::string Label;
  std::string Description;
  std::string Kind;
  bool Sensitive = false;
  std::string Value;
};
ORVEX_SDK_JSON(TemplateDeployedOutput);

// One deployed template.
struct TemplateInstance {
  std::string ID;
  std::string TemplateSlug;
  std::string ProjectID;
  std::string Name;
  std::string Status;
  std::vector<TemplateDeployedService> Services;
  std::vector<TemplateDeployedOutput> Outputs;
  std::string CreatedAt;
};
ORVEX_SDK_JSON(TemplateInstance);

struct TemplateVariableValue {
  std::string Key;
  std::string Value;
};
ORVEX_SDK_JSON(TemplateVariableValue);

struct TemplateDeployInput {
  std::string Template;
  std::string Name;                              // always written
  std::string WorkspaceSlug;                     // left out when empty
  std::string Project;                           // left out when empty
  std::vector<std::string> Regions;              // left out when empty
  std::vector<TemplateVariableValue> Variables;  // left out when empty
};
ORVEX_SDK_JSON(TemplateDeployInput);

struct TemplateDeployResult {
  std::string TemplateInstanceID;
  std::string ProjectID;
  std::vector<TemplateDeployedService> Services;
  std::vector<TemplateDeployedOutput> Outputs;
};
ORVEX_SDK_JSON(TemplateDeployResult);

// ---- DNS and domains ----

struct DNSZone {
  std::string ID;
  std::string Zone;  // the domain name
  std::string Status;
  std::string Error;
  std::string CreatedAt;
};
ORVEX_SDK_JSON(DNSZone);

struct ZoneRecord {
  std::string ID;
  std::string Name;
  std::string Type;
  std::string Content;
  std::int64_t TTL = 0;  // seconds
  bool Managed = false;  // maintained by the platform itself
  std::string CreatedAt;
};
ORVEX_SDK_JSON(ZoneRecord);

struct AddDomainResult {
  std::string ServiceID;
  std::string Domain;
  std::string Status;
  std::string Message;
};
ORVEX_SDK_JSON(AddDomainResult);

struct RemoveDomainResult {
  std::string ServiceID;
  std::string Message;
};
ORVEX_SDK_JSON(RemoveDomainResult);

// ---- Chat ----

struct ChatMessage {
  std::int64_t Seq = 0;
  std::string MessageID;
  std::string SenderID;
  std::string SenderName;
  std::string Channel;
  std::string Content;
  std::string Metadata;  // one text value, as the platform sends it
  std::string CreatedAt;
};
ORVEX_SDK_JSON(ChatMessage);

struct ReadChatResult {
  std::vector<ChatMessage> Messages;
  std::int64_t NextCursor = 0;  // pass it to read the next page
  bool HasMore = false;
};
ORVEX_SDK_JSON(ReadChatResult);

struct SendChatResult {
  std::int64_t Seq = 0;
  std::string MessageID;
};
ORVEX_SDK_JSON(SendChatResult);

// ---- Logs, metrics, exec, secrets ----

struct LogsInput {
  std::string ServiceID;   // always written
  std::string LogType;     // always written; "BUILD" or "RUNTIME"
  std::string StartTime;   // left out when empty
  std::string EndTime;     // left out when empty
  std::string Query;       // left out when empty
  std::int64_t Limit = 0;  // left out when 0
};
ORVEX_SDK_JSON(LogsInput);

struct LogEntry {
  std::string Timestamp;
  std::string Level;
  std::string Message;
  std::string Attributes;  // one text value, as the platform sends it
};
ORVEX_SDK_JSON(LogEntry);

struct LogsResult {
  std::vector<LogEntry> Entries;
  bool HasMore = false;  // more entries exist beyond the limit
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
  std::string Timestamp;
  double Value = 0;
};
ORVEX_SDK_JSON(MetricDataPoint);

struct MetricSeries {
  std::string Metric;
  std::vector<MetricDataPoint> DataPoints;  // in the order the platform sends them
};
ORVEX_SDK_JSON(MetricSeries);

struct ServiceMetrics {
  MetricSeries CPUUsage;                    // vCPUs
  MetricSeries MemoryUsageMB;               // megabytes
  MetricSeries NetworkReceiveBytesPerSec;   // bytes per second
  MetricSeries NetworkTransmitBytesPerSec;  // bytes per second
  double MemoryLimitMB = 0;
  double CPULimitVCPUs = 0;
  MetricSeries DiskUsageMB;
  std::int64_t VolumeSizeGi = 0;
};
ORVEX_SDK_JSON(ServiceMetrics);

// The outcome of one command run inside a service; a failing command is a non-zero exit code,
// not a failure of the call.
struct ExecResult {
  std::int64_t ExitCode = 0;
  std::string Stdout;
  std::string Stderr;
};
ORVEX_SDK_JSON(ExecResult);

struct SetSecretsInput {
  std::string Name;             // left out when empty
  std::string ServiceID;        // left out when empty
  std::string Project;          // left out when empty
  std::string ProjectID;        // left out when empty
  std::string WorkspaceSlug;    // left out when empty
  std::vector<EnvVar> EnvVars;  // always written; null when there are none
  bool Replace = false;         // left out when false; true removes variables not given
};
ORVEX_SDK_JSON(SetSecretsInput);

struct DeleteSecretsInput {
  std::string Name;               // left out when empty
  std::string ServiceID;          // left out when empty
  std::string Project;            // left out when empty
  std::string ProjectID;          // left out when empty
  std::string WorkspaceSlug;      // left out when empty
  std::vector<std::string> Keys;  // always written; null when there are none
};
ORVEX_SDK_JSON(DeleteSecretsInput);

// The answer of both secrets mutations.
struct SetSecretsResult {
  std::string ServiceID;
  std::string Name;
  std::string Status;
};
ORVEX_SDK_JSON(SetSecretsResult);

}  // namespace orvex::sdk
