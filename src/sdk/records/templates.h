// The records of one area: Templates, their deployments and instances. See sdk/records/record.h for
// how records map to JSON.
#pragma once

#include <string>
#include <vector>

#include "sdk/records/record.h"

namespace orvex::sdk {

// An aggregate without constructors or checks. It stands ahead of Template, which holds a vector
// of it by value.
struct TemplateVariable {
  sys::InlineString Key;
  sys::InlineString Type;
  sys::InlineString Name;
  sys::InlineString Description;
  // Without the initialisers a default-constructed record would hold indeterminate bools; with
  // them a variable starts as neither required nor sensitive.
  bool Required = false;
  bool Sensitive = false;
  // Held as text whatever Type says, so a number or a flag still has to be parsed by the code that
  // uses it.
  sys::InlineString DefaultValue;
  std::vector<std::string> Options;
};
// The parameter is unnamed because its type alone matters: it picks this overload, and the tuple
// is built from JSON names and member pointers, not from a record's values. A new member needs an
// entry here too, as nothing in the struct itself adds one.
inline auto fieldsOf(const TemplateVariable&) {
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
// Follows the fieldsOf of the same type, as for each record here, so that the overload is already
// declared where the macro expands.
ORVEX_SDK_JSON(TemplateVariable);

struct TemplateService {
  sys::InlineString Key;
  sys::InlineString Name;
  sys::InlineString Source;
  sys::InlineString Image;
  // Memory and VCPUs are strings: the amounts are kept as text, with no parsing or range check
  // here.
  sys::InlineString Memory;
  sys::InlineString VCPUs;
};
// The JSON names cannot be derived from the members by lowering the first letter: VCPUs would give
// "vCPUs", while the name is "vcpus".
inline auto fieldsOf(const TemplateService&) {
  return std::tuple{
      field("key", &TemplateService::Key),       field("name", &TemplateService::Name),
      field("source", &TemplateService::Source), field("image", &TemplateService::Image),
      field("memory", &TemplateService::Memory), field("vcpus", &TemplateService::VCPUs),
  };
}
ORVEX_SDK_JSON(TemplateService);

// Describes an output without its value. TemplateDeployedOutput repeats these five fields and adds
// Value, but does not inherit from this type, so a field added here has to be added there
// separately.
struct TemplateOutput {
  sys::InlineString Key;
  sys::InlineString Label;
  sys::InlineString Description;
  sys::InlineString Kind;
  bool Sensitive = false;
};
inline auto fieldsOf(const TemplateOutput&) {
  return std::tuple{
      field("key", &TemplateOutput::Key),
      field("label", &TemplateOutput::Label),
      field("description", &TemplateOutput::Description),
      field("kind", &TemplateOutput::Kind),
      field("sensitive", &TemplateOutput::Sensitive),
  };
}
ORVEX_SDK_JSON(TemplateOutput);

// The lists are held by value, so copying a Template copies its variables, services and outputs as
// well.
struct Template {
  sys::InlineString Slug;
  sys::InlineString Name;
  sys::InlineString Description;
  std::vector<std::string> Tags;
  sys::InlineString Icon;
  std::vector<TemplateVariable> Variables;
  std::vector<TemplateService> Services;
  std::vector<TemplateOutput> Outputs;
};
// The elements of variables, services and outputs have their own fieldsOf above; their JSON names
// are changed there, not here.
inline auto fieldsOf(const Template&) {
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
ORVEX_SDK_JSON(Template);

struct TemplateServiceEndpoint {
  sys::InlineString Name;
  sys::InlineString Port;  // text, as in ServicePort
  sys::InlineString Protocol;
  sys::InlineString Visibility;
  // Neither endpoint is worked out from Port or Visibility here; both are separate texts of their
  // own.
  sys::InlineString InternalEndpoint;
  sys::InlineString PublicEndpoint;
};
inline auto fieldsOf(const TemplateServiceEndpoint&) {
  return std::tuple{
      field("name", &TemplateServiceEndpoint::Name),
      field("port", &TemplateServiceEndpoint::Port),
      field("protocol", &TemplateServiceEndpoint::Protocol),
      field("visibility", &TemplateServiceEndpoint::Visibility),
      field("internalEndpoint", &TemplateServiceEndpoint::InternalEndpoint),
      field("publicEndpoint", &TemplateServiceEndpoint::PublicEndpoint),
  };
}
ORVEX_SDK_JSON(TemplateServiceEndpoint);

struct TemplateDeployedService {
  sys::InlineString ServiceID;
  sys::InlineString Key;
  sys::InlineString Name;
  sys::InlineString Status;
  std::vector<TemplateServiceEndpoint> Endpoints;
};
// Members spell ID in capitals while the JSON names use "Id", as in ServiceID and "serviceId". A
// misspelt name still compiles, being just a string.
inline auto fieldsOf(const TemplateDeployedService&) {
  return std::tuple{
      field("serviceId", &TemplateDeployedService::ServiceID),
      field("key", &TemplateDeployedService::Key),
      field("name", &TemplateDeployedService::Name),
      field("status", &TemplateDeployedService::Status),
      field("endpoints", &TemplateDeployedService::Endpoints),
  };
}
ORVEX_SDK_JSON(TemplateDeployedService);

struct TemplateDeployedOutput {
  sys::InlineString Key;
  sys::InlineString Label;
  sys::InlineString Description;
  sys::InlineString Kind;
  bool Sensitive = false;
  // Kept as it is even when Sensitive is true: the flag is mere data beside it, and nothing in
  // this record masks the value.
  sys::InlineString Value;
};
inline auto fieldsOf(const TemplateDeployedOutput&) {
  return std::tuple{
      field("key", &TemplateDeployedOutput::Key),
      field("label", &TemplateDeployedOutput::Label),
      field("description", &TemplateDeployedOutput::Description),
      field("kind", &TemplateDeployedOutput::Kind),
      field("sensitive", &TemplateDeployedOutput::Sensitive),
      field("value", &TemplateDeployedOutput::Value),
  };
}
ORVEX_SDK_JSON(TemplateDeployedOutput);

// One deployed template.
struct TemplateInstance {
  sys::InlineString ID;
  sys::InlineString TemplateSlug;
  sys::InlineString ProjectID;
  sys::InlineString Name;
  sys::InlineString Status;
  // Services and Outputs have the same types as in TemplateDeployResult, so one function can
  // handle the lists of both.
  std::vector<TemplateDeployedService> Services;
  std::vector<TemplateDeployedOutput> Outputs;
  // Text, not a time point; nothing here checks its format.
  sys::InlineString CreatedAt;
};
inline auto fieldsOf(const TemplateInstance&) {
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
ORVEX_SDK_JSON(TemplateInstance);

// TemplateDeployInput holds these pairs in a vector rather than a map, so their order and any
// duplicate keys stay as the caller put them.
struct TemplateVariableValue {
  sys::InlineString Key;
  sys::InlineString Value;
};
inline auto fieldsOf(const TemplateVariableValue&) {
  return std::tuple{
      field("key", &TemplateVariableValue::Key),
      field("value", &TemplateVariableValue::Value),
  };
}
ORVEX_SDK_JSON(TemplateVariableValue);

struct TemplateDeployInput {
  // Inside this struct the name means this member and hides the type Template.
  sys::InlineString Template;
  sys::InlineString Name;                        // always written
  sys::InlineString WorkspaceSlug;               // left out when empty
  sys::InlineString Project;                     // left out when empty
  std::vector<std::string> Regions;              // left out when empty
  std::vector<TemplateVariableValue> Variables;  // left out when empty
};
// Template and Name lack kOmitEmpty, so they are written even when empty. With Template "blog" and
// everything else empty, the JSON holds "template" as "blog" and "name" as an empty string, and no
// other key.
inline auto fieldsOf(const TemplateDeployInput&) {
  return std::tuple{
      field("template", &TemplateDeployInput::Template),
      field("name", &TemplateDeployInput::Name),
      field("workspaceSlug", &TemplateDeployInput::WorkspaceSlug, kOmitEmpty),
      field("project", &TemplateDeployInput::Project, kOmitEmpty),
      field("regions", &TemplateDeployInput::Regions, kOmitEmpty),
      field("variables", &TemplateDeployInput::Variables, kOmitEmpty),
  };
}
ORVEX_SDK_JSON(TemplateDeployInput);

// Not interchangeable with TemplateInstance: the identifier is called "templateInstanceId" here
// and "id" there, and this record has no slug, name, status or creation time.
struct TemplateDeployResult {
  sys::InlineString TemplateInstanceID;
  sys::InlineString ProjectID;
  std::vector<TemplateDeployedService> Services;
  std::vector<TemplateDeployedOutput> Outputs;
};
inline auto fieldsOf(const TemplateDeployResult&) {
  return std::tuple{
      field("templateInstanceId", &TemplateDeployResult::TemplateInstanceID),
      field("projectId", &TemplateDeployResult::ProjectID),
      field("services", &TemplateDeployResult::Services),
      field("outputs", &TemplateDeployResult::Outputs),
  };
}
ORVEX_SDK_JSON(TemplateDeployResult);

}  // namespace orvex::sdk
