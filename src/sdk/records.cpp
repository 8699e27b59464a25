// The JSON mapping of every record, from the field list under its struct (sdk/records/*.h).
#include "sdk/records.h"

#include "sdk/codec.h"

namespace orvex::sdk {

// Generates the bodies of the functions that turn each record into JSON and back, one macro line
// per type. The headers behind sdk/records.h have already declared these functions and hold the
// matching fieldsOf lists, so a line here needs only the type's name, and the bodies are compiled
// in this one place instead of in every file that includes a record. A record declared in a header
// but left out here still compiles where it is used, then fails at link time; a second line for
// the same record is a redefinition.
ORVEX_SDK_JSON_DEFINE(AccountStatus);
ORVEX_SDK_JSON_DEFINE(UsageLineItem);
ORVEX_SDK_JSON_DEFINE(UsageBillBreakdown);
ORVEX_SDK_JSON_DEFINE(Workspace);
ORVEX_SDK_JSON_DEFINE(WorkspaceMember);
ORVEX_SDK_JSON_DEFINE(WorkspaceInvite);
ORVEX_SDK_JSON_DEFINE(Project);
ORVEX_SDK_JSON_DEFINE(ProjectConnection);
// Stands before Service although its Nodes list holds Service values. Order does not matter here,
// since the included headers have declared the functions of both.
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
