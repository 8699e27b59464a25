// The records of one area: Services: what they are, what creates and changes them. See
// sdk/records/record.h for how records map to JSON.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sdk/records/record.h"

namespace orvex::sdk {

// Holds the data exchanged about services in both directions: what callers send to create or
// change one, and what is reported back. Input records rely on kOmitEmpty to keep settings nobody
// gave out of the request, while the reported records write every field. Small records such as
// EnvVar come before the larger ones that contain them, and EnvVar is also used by the secrets
// input. Creation mostly uses plain values, whereas an update wraps most settings in optionals,
// because it has to tell a setting left alone from one deliberately set to empty.
struct EnvVar {
  sys::InlineString Key;
  sys::InlineString Value;
};
// No rule is given, so an empty value is still written: EnvVar{"DEBUG", ""} becomes
// {"key":"DEBUG","value":""}. The same list serves reported services and requests, so a changed
// rule would affect both.
inline auto fieldsOf(const EnvVar&) {
  return std::tuple{
      field("key", &EnvVar::Key),
      field("value", &EnvVar::Value),
  };
}
ORVEX_SDK_JSON(EnvVar);

// One exposed port of a running service, as reported (the port number is text here).
struct ServicePort {
  sys::InlineString Name;
  // ServicePortInput::Port is a number instead: port 8080 is sent as 8080 and reported as "8080".
  // A JSON number arriving here would be a decoding error, and a reported port must be converted
  // before it can be sent again.
  sys::InlineString Port;
  sys::InlineString Protocol;
  sys::InlineString Visibility;
  // This and PublicEndpoint stay empty when the platform sends null or no key, so check for empty
  // text before using either.
  sys::InlineString InternalEndpoint;
  sys::InlineString PublicEndpoint;
};
inline auto fieldsOf(const ServicePort&) {
  return std::tuple{
      field("name", &ServicePort::Name),
      field("port", &ServicePort::Port),
      field("protocol", &ServicePort::Protocol),
      field("visibility", &ServicePort::Visibility),
      field("internalEndpoint", &ServicePort::InternalEndpoint),
      field("publicEndpoint", &ServicePort::PublicEndpoint),
  };
}
ORVEX_SDK_JSON(ServicePort);

// One service as the platform reports it. Absent and null keys leave the defaults, so an empty
// Repo, Image or ErrorMessage can simply mean that nothing was sent. Writing the record always
// yields all thirty keys.
struct Service {
  sys::InlineString ID;
  sys::InlineString ProjectID;
  sys::InlineString Name;
  sys::InlineString Subdomain;
  sys::InlineString Source;  // "repo" or "image"
  sys::InlineString Repo;
  sys::InlineString Image;
  sys::InlineString Branch;
  sys::InlineString Status;  // "building", "deploying", "active", "running", "failed", ...
  sys::InlineString ErrorMessage;
  std::vector<EnvVar> EnvVars;
  std::vector<ServicePort> Ports;
  sys::InlineString GitProvider;
  sys::InlineString CommitHash;
  // Text with its unit, the same type the create and update inputs take, so a reported value can
  // be copied into them without conversion.
  sys::InlineString Memory;  // "256Mi"
  sys::InlineString VCPUs;   // "0.25"
  sys::InlineString CustomDomain;
  sys::InlineString CustomDomainStatus;
  sys::InlineString BuildPack;
  sys::InlineString BuildCommand;
  sys::InlineString StartCommand;
  sys::InlineString PublishDirectory;
  sys::InlineString RootDirectory;
  sys::InlineString DockerfilePath;
  bool TeardownEnabled = false;
  // The optional keeps a reported 0 apart from no value: 0 decodes to an optional holding 0, null
  // to an empty one. A plain integer would show 0 for both.
  std::optional<std::int64_t> TeardownOverlapSeconds;   // null when the platform sends none
  std::optional<std::int64_t> TeardownDrainingSeconds;  // null when the platform sends none
  // A plain integer, so an absent or null key also reads as 0, which means persistent.
  std::int64_t DestroyTimeoutSeconds = 0;               // 0: persistent
  sys::InlineString CreatedAt;
  sys::InlineString UpdatedAt;
};
// The entries fix the order of the written keys. A member missing from this list still compiles,
// but it would keep its default after decoding and never appear in the output, so the struct and
// the list have to change together.
inline auto fieldsOf(const Service&) {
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
ORVEX_SDK_JSON(Service);

// A port to expose; all four fields are always written.
struct ServicePortInput {
  sys::InlineString Name;
  // The default 0 is written like any other number, so a caller that forgets to set the port sends
  // "port":0 instead of leaving the key out.
  std::int64_t Port = 0;
  sys::InlineString Protocol;
  sys::InlineString Visibility;
};
inline auto fieldsOf(const ServicePortInput&) {
  return std::tuple{
      field("name", &ServicePortInput::Name),
      field("port", &ServicePortInput::Port),
      field("protocol", &ServicePortInput::Protocol),
      field("visibility", &ServicePortInput::Visibility),
  };
}
ORVEX_SDK_JSON(ServicePortInput);

// A volume to attach. Name and MountPath are always written, even when empty; only the size can
// drop out. VolumeSpec{"data", "/data", 0} becomes {"name":"data","mountPath":"/data"}, and with a
// size of 10 it also gets "sizeGi":10.
struct VolumeSpec {
  sys::InlineString Name;
  sys::InlineString MountPath;
  std::int64_t SizeGi = 0;  // left out when 0
};
inline auto fieldsOf(const VolumeSpec&) {
  return std::tuple{
      field("name", &VolumeSpec::Name),
      field("mountPath", &VolumeSpec::MountPath),
      field("sizeGi", &VolumeSpec::SizeGi, kOmitEmpty),
  };
}
ORVEX_SDK_JSON(VolumeSpec);

// A bucket to mount. Only Name is always written, so a record holding just the name "assets"
// becomes {"name":"assets"}. The four other keys are missing from the request unless they are set.
struct BucketMountInput {
  sys::InlineString Name;
  sys::InlineString MountPath;    // left out when empty
  sys::InlineString Mode;         // left out when empty
  sys::InlineString Prefix;       // left out when empty
  // Since 0 drops the key, this record cannot ask for an interval of 0 explicitly.
  std::int64_t SyncInterval = 0;  // left out when 0
};
inline auto fieldsOf(const BucketMountInput&) {
  return std::tuple{
      field("name", &BucketMountInput::Name),
      field("mountPath", &BucketMountInput::MountPath, kOmitEmpty),
      field("mode", &BucketMountInput::Mode, kOmitEmpty),
      field("prefix", &BucketMountInput::Prefix, kOmitEmpty),
      field("syncInterval", &BucketMountInput::SyncInterval, kOmitEmpty),
  };
}
ORVEX_SDK_JSON(BucketMountInput);

// Every field is left out when empty (empty text, 0, false, empty list, absent value); the
// two teardown durations are left out only when absent, so a present 0 is sent.
struct CreateServiceInput {
  sys::InlineString Name;
  sys::InlineString Subdomain;
  sys::InlineString Source;
  sys::InlineString Repo;
  sys::InlineString Image;
  sys::InlineString Host;  // "orvex" or "github"
  sys::InlineString Branch;
  sys::InlineString Project;
  sys::InlineString WorkspaceSlug;
  sys::InlineString BuildPack;
  // Takes the input form of a port, with a numeric Port, not the ServicePort that a service is
  // reported with.
  std::vector<ServicePortInput> Ports;
  std::vector<EnvVar> EnvVars;
  sys::InlineString Memory;
  sys::InlineString VCPUs;
  sys::InlineString BuildCommand;
  sys::InlineString StartCommand;
  sys::InlineString PublishDirectory;
  sys::InlineString RootDirectory;
  sys::InlineString DockerfilePath;
  std::vector<std::string> Regions;
  std::vector<VolumeSpec> Volumes;
  // Presence alone decides whether the key is written. A present bucket always yields an object,
  // because its name has no omit rule, so leave the optional empty when no bucket is wanted.
  std::optional<BucketMountInput> Bucket;
  std::int64_t DestroyTimeoutSeconds = 0;
  // A plain bool whose false is left out, so a creation can only switch this on or say nothing.
  // UpdateServiceInput uses an optional and can send false.
  bool TeardownEnabled = false;
  std::optional<std::int64_t> TeardownOverlapSeconds;
  std::optional<std::int64_t> TeardownDrainingSeconds;
};
// Every entry needs kOmitEmpty, since field() falls back to Rule::Always and a new entry without
// it would appear in every request. A default-constructed input becomes {}. With Name "api" and
// TeardownOverlapSeconds 0 it becomes {"name":"api","teardownOverlapSeconds":0}, while an
// untouched DestroyTimeoutSeconds, also 0, stays out.
inline auto fieldsOf(const CreateServiceInput&) {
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
ORVEX_SDK_JSON(CreateServiceInput);

// The first five fields name the service and are left out when empty. Every other field is
// left out when absent (or, for lists, empty) and written when present, even as "" or 0, so
// only the settings that change are sent.
struct UpdateServiceInput {
  // Plain text instead of an optional, as are the next four: an empty identifier is the same as
  // none, so there is no separate empty value to send.
  sys::InlineString Name;
  sys::InlineString ServiceID;
  sys::InlineString Project;
  sys::InlineString ProjectID;
  sys::InlineString WorkspaceSlug;
  // From here on an optional separates "leave it" from "set it to empty": an empty optional drops
  // the key, while one holding "" writes "source":"". Assign only what the caller really gave,
  // because copying an empty default into the optional turns it into a change.
  std::optional<sys::InlineString> Source;
  std::optional<sys::InlineString> Image;
  std::optional<sys::InlineString> Repo;
  std::optional<sys::InlineString> Host;
  std::optional<sys::InlineString> Branch;
  std::optional<sys::InlineString> BuildPack;
  std::optional<sys::InlineString> Memory;
  std::optional<sys::InlineString> VCPUs;
  // Lists are not optionals, so an empty list and an untouched one look the same: neither is
  // written. This holds for EnvVars and Volumes too.
  std::vector<ServicePortInput> Ports;
  std::vector<EnvVar> EnvVars;
  std::optional<sys::InlineString> BuildCommand;
  std::optional<sys::InlineString> StartCommand;
  std::optional<sys::InlineString> PublishDirectory;
  std::optional<sys::InlineString> RootDirectory;
  std::optional<sys::InlineString> DockerfilePath;
  std::vector<VolumeSpec> Volumes;
  // Only the outer optional tracks presence. Inside a present bucket the rules of BucketMountInput
  // apply, so its empty fields are left out rather than sent as empty.
  std::optional<BucketMountInput> Bucket;
  // A present 0 is written, unlike the 0 in CreateServiceInput. It is the value that Service
  // reports for a persistent service.
  std::optional<std::int64_t> DestroyTimeoutSeconds;
  // Has three states: empty sends nothing, while true and false are both sent. Testing the
  // optional itself in a condition asks whether a value is present, not whether it is true.
  std::optional<bool> TeardownEnabled;
  std::optional<std::int64_t> TeardownOverlapSeconds;
  std::optional<std::int64_t> TeardownDrainingSeconds;
};
// The same kOmitEmpty acts differently by member type: on the optionals it looks at presence, on
// plain text and lists at emptiness. With ServiceID "s1", StartCommand holding "" and nothing else
// set, the result is {"serviceId":"s1","startCommand":""}. Turning an optional member into a plain
// one would compile, but would silently stop empty values from being sent.
inline auto fieldsOf(const UpdateServiceInput&) {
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
ORVEX_SDK_JSON(UpdateServiceInput);

// The answer to a creation. The identifier arrives under "serviceId" here and in the other
// results, but under "id" in Service, so the records cannot decode each other's JSON in full:
// unknown keys are ignored and the identifier would just stay empty.
struct CreateServiceResult {
  sys::InlineString ServiceID;
  sys::InlineString Name;
  sys::InlineString Status;
  sys::InlineString Repo;
  // Ports in the reported form, with text numbers and endpoints, not the ServicePortInput values
  // that were sent.
  std::vector<ServicePort> Ports;
};
inline auto fieldsOf(const CreateServiceResult&) {
  return std::tuple{
      field("serviceId", &CreateServiceResult::ServiceID),
      field("name", &CreateServiceResult::Name),
      field("status", &CreateServiceResult::Status),
      field("repo", &CreateServiceResult::Repo),
      field("ports", &CreateServiceResult::Ports),
  };
}
ORVEX_SDK_JSON(CreateServiceResult);

// Names the service and its status but none of the changed settings, so the new values have to be
// read from a Service.
struct UpdateServiceResult {
  sys::InlineString ServiceID;
  sys::InlineString Name;
  sys::InlineString Status;
};
inline auto fieldsOf(const UpdateServiceResult&) {
  return std::tuple{
      field("serviceId", &UpdateServiceResult::ServiceID),
      field("name", &UpdateServiceResult::Name),
      field("status", &UpdateServiceResult::Status),
  };
}
ORVEX_SDK_JSON(UpdateServiceResult);

struct DeleteServiceResult {
  sys::InlineString ServiceID;
  sys::InlineString Name;
  sys::InlineString Message;  // the platform's sentence about the deletion
};
inline auto fieldsOf(const DeleteServiceResult&) {
  return std::tuple{
      field("serviceId", &DeleteServiceResult::ServiceID),
      field("name", &DeleteServiceResult::Name),
      field("message", &DeleteServiceResult::Message),
  };
}
ORVEX_SDK_JSON(DeleteServiceResult);

// The page of services a list answers with.
struct ServiceConnection {
  // The only key that is decoded; anything else the platform puts beside "nodes" is ignored.
  // Absent or null leaves the list empty, which looks the same as a workspace or project without
  // services.
  std::vector<Service> Nodes;
};
inline auto fieldsOf(const ServiceConnection&) {
  // With a single entry the braces still deduce a one-element tuple, because Field is not itself a
  // tuple, so code that walks the lists needs no special case for it.
  return std::tuple{
      field("nodes", &ServiceConnection::Nodes),
  };
}
ORVEX_SDK_JSON(ServiceConnection);

}  // namespace orvex::sdk
