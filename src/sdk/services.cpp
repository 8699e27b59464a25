// Client methods: creating, updating, deleting and listing services.
#include "sdk/client.h"

namespace orvex::sdk {

Result<CreateServiceResult> Client::CreateService(const CreateServiceInput& input) const {
  return createService(gql_, input).map([](CreateServiceData&& data) {
    return std::move(data.ServiceCreate);
  });
}

Result<UpdateServiceResult> Client::UpdateService(const UpdateServiceInput& input) const {
  return updateService(gql_, input).map([](UpdateServiceData&& data) {
    return std::move(data.ServiceUpdate);
  });
}

// The service's name and id both go along, as do both forms of the project. Nothing here checks
// that one of them is filled in, so an empty reference still goes into the call.
Result<DeleteServiceResult> Client::DeleteService(const ServiceRef& service,
                                                  const Scope& scope) const {
  // Five optStr values in a row, told apart by their order alone: service name, service id,
  // project, project id, workspace.
  return deleteService(gql_, optStr(service.name), optStr(service.id), optStr(scope.project),
                       optStr(scope.projectId), optStr(scope.workspace))
      .map([](DeleteServiceData&& data) { return std::move(data.ServiceDelete); });
}

// Only the Nodes of the answer's ServiceList are returned; callers see nothing else of it.
Result<std::vector<Service>> Client::ListServices(const std::string& workspaceSlug,
                                                  const std::string& projectSlug) const {
  return listServices(gql_, optStr(workspaceSlug), optStr(projectSlug))
      .map([](ListServicesData&& data) { return std::move(data.ServiceList.Nodes); });
}

}  // namespace orvex::sdk
