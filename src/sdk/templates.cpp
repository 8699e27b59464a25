// Client methods: the template catalogue, template deployment and deployed instances.
#include "sdk/client.h"

namespace orvex::sdk {

Result<std::vector<Template>> Client::ListTemplates(const std::string& search) const {
  return listTemplates(gql_, optStr(search)).map([](ListTemplatesData&& data) {
    return std::move(data.TemplateList);
  });
}

Result<TemplateDeployResult> Client::DeployTemplate(const TemplateDeployInput& input) const {
  return deployTemplate(gql_, input).map([](DeployTemplateData&& data) {
    return std::move(data.TemplateDeploy);
  });
}

// Hands back the Pending without calling get(), so a caller can do other work before collecting
// the list. The map step is attached here, so whoever collects receives the instance vector and
// not the raw answer type.
Pending<std::vector<TemplateInstance>> Client::StartListTemplateInstances(
    const std::string& projectSlug, const std::string& projectId,
    const std::string& workspaceSlug) const {
  return listTemplateInstances(gql_, optStr(projectSlug), optStr(projectId), optStr(workspaceSlug))
      .map([](ListTemplateInstancesData&& data) { return std::move(data.TemplateInstanceList); });
}

// Starts the request through StartListTemplateInstances and collects it at once, so both forms
// share one argument order and one unwrapping step.
Result<std::vector<TemplateInstance>> Client::ListTemplateInstances(
    const std::string& projectSlug, const std::string& projectId,
    const std::string& workspaceSlug) const {
  return StartListTemplateInstances(projectSlug, projectId, workspaceSlug).get();
}

}  // namespace orvex::sdk
