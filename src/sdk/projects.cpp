// Client methods: projects inside a workspace.
#include "sdk/client.h"

namespace orvex::sdk {

Pending<std::vector<Project>> Client::StartListProjects(const std::string& workspaceSlug) const {
  return listProjects(gql_, optStr(workspaceSlug)).map([](ListProjectsData&& data) {
    return std::move(data.ProjectList.Nodes);
  });
}

Result<std::vector<Project>> Client::ListProjects(const std::string& workspaceSlug) const {
  return StartListProjects(workspaceSlug).get();
}

// An empty workspace slug is left out of the input object rather than sent as null.
Result<Project> Client::CreateProject(const std::string& name,
                                      const std::string& workspaceSlug) const {
  CreateProjectInput input{name, workspaceSlug};
  return createProject(gql_, input).map([](CreateProjectData&& data) {
    return std::move(data.ProjectCreate);
  });
}

Status Client::DeleteProject(const std::string& projectSlug,
                             const std::string& workspaceSlug) const {
  return deleteProject(gql_, projectSlug, optStr(workspaceSlug)).map([](DeleteProjectData&&) {});
}

}  // namespace orvex::sdk
