// The SDK against the emulator's schema: every one of the 38 operations goes through the real
// curl transport, is validated and executed by the emulator's GraphQL engine, and its answer
// is decoded. A document with a typo fails validation (422) and so fails here.
#include <algorithm>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "sdk/client.h"
#include "sdk/graphql.h"
#include "sdk/operations.h"
#include "sdk/records.h"
#include "support/emulator.h"

namespace orvex::testsupport {
namespace {

// Keys of the demo seed's other users.
constexpr const char* kAliceKey = "orx_test_alice_9c3e5b7a1d2f4e68";
constexpr const char* kBobKey = "orx_test_bob_2b6d8f0a4c1e3a57";

// Lets a test act as different users of the seed against the same emulator, so that one user can
// answer what another has started.
class SDKContractTest : public EmulatorTest {
 protected:
  // An empty key selects the emulator's own demo user.
  sdk::Client client(const std::string& key = "") const {
    return sdk::NewClient(
        {.apiKey = key.empty() ? emulator().apiKey() : key, .endpoint = emulator().graphqlUrl()});
  }
};

// The value of a successful call, or a test failure naming the call and the failure text.
template <typename T>
T must(Result<T> result, const char* what) {
  // The failure is recorded without ending the test, and an empty value is returned so that later
  // operations are still tried. T therefore needs a default constructor, and callers assert on an
  // id or slug before they depend on it.
  if (!result) {
    ADD_FAILURE() << what << ": " << result.error().message();
    return T{};
  }
  return std::move(*result);
}

// Counterpart for calls that return no value; it also lets the test continue.
void must(Status status, const char* what) {
  if (!status) ADD_FAILURE() << what << ": " << status.error().message();
}

template <typename T, typename Pred>
bool any(const std::vector<T>& items, Pred pred) {
  return std::any_of(items.begin(), items.end(), pred);
}

// One long scenario, because the final check compares everything sent with the SDK's full table of
// operations. The steps depend on their order: ids and names returned by one call feed the next,
// and most of what is created here is removed again by the matching delete operation.
TEST_F(SDKContractTest, EveryOperationValidatesAndDecodes) {
  const sdk::Client demo = client();
  const sdk::Client alice = client(kAliceKey);
  const sdk::Client bob = client(kBobKey);

  // Account and billing.
  auto account = must(demo.GetAccountStatus(), "GetAccountStatus");
  // The value is optional, so a call can succeed and still bring no account; the dereferences
  // below need this assertion.
  ASSERT_TRUE(account.has_value());
  EXPECT_EQ(account->Username, "demo");
  EXPECT_TRUE(account->HasGitHubApp);
  auto bill = must(demo.GetUsageBillBreakdown("demo"), "GetUsageBillBreakdown");
  EXPECT_FALSE(bill.PeriodStart.empty());

  // Workspaces, members, invites.
  auto workspaces = must(demo.ListWorkspaces(), "ListWorkspaces");
  EXPECT_TRUE(any(workspaces, [](const sdk::Workspace& w) { return w.Slug == "acme"; }));
  // A workspace of its own lets members, invites and deletion be exercised without touching the
  // seeded ones. It is addressed by slug when listing and by ID when inviting or deleting.
  auto scratch = must(demo.CreateWorkspace("Scratch", "scratch", ""), "CreateWorkspace");
  EXPECT_EQ(scratch.Slug, "scratch");
  ASSERT_FALSE(scratch.ID.empty());
  auto members = must(demo.ListWorkspaceMembers("scratch"), "ListWorkspaceMembers");
  ASSERT_EQ(members.size(), 1u);
  EXPECT_EQ(members[0].Username, "demo");
  auto invite = must(demo.InviteToWorkspace(scratch.ID, "bob", "member"), "InviteToWorkspace");
  EXPECT_EQ(invite.Status, "pending");
  auto invites = must(demo.ListWorkspaceInvites("scratch"), "ListWorkspaceInvites");
  EXPECT_TRUE(any(invites, [&](const sdk::WorkspaceInvite& i) { return i.ID == invite.ID; }));
  // The invite is revoked while its workspace still exists; deleting the workspace comes last.
  must(demo.RevokeInvite(invite.ID), "RevokeInvite");
  must(demo.DeleteWorkspace(scratch.ID), "DeleteWorkspace");

  auto mine = must(demo.ListMyInvites(), "ListMyInvites");
  EXPECT_TRUE(any(mine, [](const sdk::WorkspaceInvite& i) { return i.ID == "inv_labs_demo"; }));
  // Accepting needs an invite addressed to the demo user, and the seed supplies this one.
  must(demo.AcceptInvite("inv_labs_demo"), "AcceptInvite");
  // Declining needs two people: alice sends the invite with an empty role, and bob refuses it with
  // his own key.
  auto forBob = must(alice.InviteToWorkspace("ws_acme", "bob", ""), "InviteToWorkspace (alice)");
  must(bob.DeclineInvite(forBob.ID), "DeclineInvite");
  must(demo.RemoveWorkspaceMember("ws_demo", "usr_alice"), "RemoveWorkspaceMember");

  // Projects.
  auto projects = must(demo.ListProjects("demo"), "ListProjects");
  EXPECT_TRUE(any(projects, [](const sdk::Project& p) { return p.Slug == "backend"; }));
  auto project = must(demo.CreateProject("Scratch", "demo"), "CreateProject");
  ASSERT_FALSE(project.Slug.empty());
  must(demo.DeleteProject(project.Slug, "demo"), "DeleteProject");

  // Services.
  sdk::CreateServiceInput create;
  create.Name = "scratch-svc";
  create.Source = "image";
  create.Image = "nginx:1.27";
  create.Project = "default";
  create.WorkspaceSlug = "demo";
  create.Ports = {{"http", 80, "http", "public"}};
  create.TeardownOverlapSeconds = 0;
  auto created = must(demo.CreateService(create), "CreateService");
  EXPECT_EQ(created.Name, "scratch-svc");
  // The update finds the service by name, project and workspace, the same three values used to
  // create it. The memory setting is what it changes.
  sdk::UpdateServiceInput update;
  update.Name = "scratch-svc";
  update.Project = "default";
  update.WorkspaceSlug = "demo";
  update.Memory = "512Mi";
  auto updated = must(demo.UpdateService(update), "UpdateService");
  // The same ID shows that the existing service was changed and no second one was made.
  EXPECT_EQ(updated.ServiceID, created.ServiceID);

  auto services = must(demo.ListServices("demo", "backend"), "ListServices");
  auto api = std::find_if(services.begin(), services.end(),
                          [](const sdk::Service& s) { return s.Name == "api"; });
  // Must stop the test on failure, since api is dereferenced below and its ID is used for logs,
  // metrics and the domain check.
  ASSERT_NE(api, services.end());
  EXPECT_FALSE(api->EnvVars.empty());
  EXPECT_FALSE(api->Ports.empty());

  sdk::SetSecretsInput set;
  set.Name = "api";
  set.Project = "backend";
  set.WorkspaceSlug = "demo";
  set.EnvVars = {{"CONTRACT_TEST", "1"}};
  must(demo.SetSecrets(set), "SetSecrets");
  sdk::DeleteSecretsInput unset;
  unset.Name = "api";
  unset.Project = "backend";
  unset.WorkspaceSlug = "demo";
  // Removes the key set just above, so both directions of the secrets operations are covered.
  unset.Keys = {"CONTRACT_TEST"};
  must(demo.DeleteSecrets(unset), "DeleteSecrets");
  // Puts the service into a known active state after the two secret changes and before its logs,
  // metrics and exec are used.
  emulator().setServiceStatus("api", "active", "", "demo", "backend");

  // Logs, metrics, exec.
  sdk::LogsInput logs{api->ID, "RUNTIME", "", "", "", 5};
  auto entries = must(demo.GetLogs(logs), "GetLogs");
  // The last field of the input is the limit of 5. A full page together with HasMore shows that
  // the service has more than five entries and that the limit was applied.
  EXPECT_EQ(entries.Entries.size(), 5u);
  EXPECT_TRUE(entries.HasMore);
  auto metrics = must(demo.GetMetrics(api->ID, sdk::kMetricTimeRangeOneHour, 50), "GetMetrics");
  EXPECT_FALSE(metrics.CPUUsage.DataPoints.empty());
  auto exec =
      must(demo.Exec({.name = "api"}, {.workspace = "demo", .project = "backend"}, "echo contract"),
           "Exec");
  EXPECT_EQ(exec.ExitCode, 0);
  // The newline is written by echo, so output arrives without trimming.
  EXPECT_EQ(exec.Stdout, "contract\n");
  auto removed =
      must(demo.DeleteService({.name = "scratch-svc"}, {.workspace = "demo", .project = "default"}),
           "DeleteService");
  // Deletes the service created earlier; the matching ID confirms that the name led to the same
  // one.
  EXPECT_EQ(removed.ServiceID, created.ServiceID);

  // Repositories.
  auto repo = must(demo.CreateRepo({.Name = "contract-repo",
                                    .Host = "",
                                    .Description = "made by a test",
                                    .Project = "",
                                    .WorkspaceSlug = "demo"}),
                   "CreateRepo");
  EXPECT_FALSE(repo.GitRemote.empty());
  // Works on the repository created just above, so it has to come after it.
  auto token = must(demo.GetRepoToken("contract-repo", "", "demo"), "GetRepoToken");
  EXPECT_FALSE(token.ExpiresAt.empty());

  // Templates.
  auto templates = must(demo.ListTemplates(""), "ListTemplates");
  EXPECT_TRUE(any(templates, [](const sdk::Template& t) { return t.Slug == "postgres"; }));
  sdk::TemplateDeployInput deploy;
  deploy.Template = "redis";
  deploy.Name = "contract-cache";
  deploy.WorkspaceSlug = "demo";
  deploy.Project = "default";
  auto deployed = must(demo.DeployTemplate(deploy), "DeployTemplate");
  EXPECT_FALSE(deployed.TemplateInstanceID.empty());
  // Looks in the backend project for a seeded instance. The one deployed above went to default and
  // is not what is checked here.
  auto instances = must(demo.ListTemplateInstances("backend", "", "demo"), "ListTemplateInstances");
  EXPECT_TRUE(any(instances, [](const sdk::TemplateInstance& i) { return i.Name == "maindb"; }));

  // DNS and domains.
  auto zones = must(demo.ListDNSZones("demo"), "ListDNSZones");
  EXPECT_TRUE(any(zones, [](const sdk::DNSZone& z) { return z.Zone == "example.com"; }));
  auto records = must(demo.ListDNSRecords("example.com", "demo"), "ListDNSRecords");
  EXPECT_FALSE(records.empty());
  auto record = must(demo.AddDNSRecord({.zone = "example.com",
                                        .name = "contract",
                                        .type = "CNAME",
                                        .content = "target.example.net"},
                                       "demo"),
                     "AddDNSRecord");
  // No TTL was given in the input, so this value was filled in on the way; the record's ID is then
  // used to delete it.
  EXPECT_EQ(record.TTL, 300);
  must(demo.DeleteDNSRecord("example.com", record.ID, "demo"), "DeleteDNSRecord");
  auto domain = must(demo.AddDomain("api", "api.example.com", "backend", "demo"), "AddDomain");
  EXPECT_EQ(domain.Domain, "api.example.com");
  // Removal takes the service and not the domain, and so depends on the domain attached one step
  // earlier.
  auto undomain = must(demo.RemoveDomain("api", "backend", "demo"), "RemoveDomain");
  EXPECT_EQ(undomain.ServiceID, api->ID);

  // Chat.
  auto sent = must(demo.SendChatMessage("demo", "", "contract test"), "SendChatMessage");
  EXPECT_GT(sent.Seq, 0);
  // Cursor 0 reads from the start, in the same empty channel the message was sent to, and the
  // message is recognised by its sequence number.
  auto page = must(demo.ReadChat("demo", "", 0, 100), "ReadChat");
  EXPECT_TRUE(any(page.Messages, [&](const sdk::ChatMessage& m) { return m.Seq == sent.Seq; }));

  // Every operation reached the platform and none was refused by its schema.
  std::set<std::string> sentOperations;
  // A set is used because some operations are sent more than once, such as the two invitations.
  // The status check is separate from must(), which reports failures as the SDK sees them.
  for (const auto& request : emulator().requests()) {
    sentOperations.insert(request["operationName"].get<std::string>());
    EXPECT_EQ(request["status"], 200) << request["operationName"];
  }
  std::set<std::string> all;
  for (const auto& entry : sdk::operationDocuments()) all.insert(entry.name);
  // Equality works in both directions: an operation added to the SDK's table fails this test until
  // a call to it is added above.
  EXPECT_EQ(sentOperations, all);
}

TEST_F(SDKContractTest, RequestCarriesOnlyTheProgramsHeaders) {
  must(client().ListWorkspaces(), "ListWorkspaces");
  sys::Json sent = emulator().requests("listWorkspaces");
  ASSERT_EQ(sent.size(), 1u);
  std::set<std::string> names;
  for (const auto& item : sent[0]["headers"].items()) names.insert(item.key());
  // Exact equality of the names also rules out headers such as Accept, which libcurl adds by
  // default, and x-orvex-client, which the command line sends but a plain SDK client does not.
  EXPECT_EQ(names,
            (std::set<std::string>{"host", "content-length", "content-type", "authorization"}));
  EXPECT_EQ(sent[0]["headers"]["content-type"], "application/json");
  // Builds the expected body from the SDK's own document. This operation takes no variables, and
  // the comparison shows that the key is then left out.
  sys::Json body = sys::Json::object();
  for (const auto& entry : sdk::operationDocuments()) {
    if (std::string(entry.name) == "listWorkspaces") body["query"] = entry.document;
  }
  body["operationName"] = "listWorkspaces";
  EXPECT_EQ(sent[0]["json"], body);
}

TEST_F(SDKContractTest, ValidationFailureIsAStatusErrorWithItsCode) {
  // A document the schema does not know, sent the way every operation is.
  sdk::Client demo = client();
  sdk::GraphQLRequest request{"query listWorkspaces { workspaceList { nope } }", std::nullopt,
                              "listWorkspaces"};
  Status status = demo.gql().exchange(request, [](const sys::Json&, sdk::codec::Decoding&) {});
  ASSERT_FALSE(status);
  const std::string& text = status.error().message();
  EXPECT_EQ(text.rfind("returned error 422: {\"data\":null,\"errors\":[{\"message\":", 0), 0u)
      << text;
  EXPECT_NE(text.find("Cannot query field \\\"nope\\\""), std::string::npos) << text;
  EXPECT_NE(text.find("\"extensions\":{\"code\":\"GRAPHQL_VALIDATION_FAILED\"}"), std::string::npos)
      << text;
}

TEST_F(SDKContractTest, ResolverRefusalIsTheErrorListText) {
  // The document is valid here and only the ID is unknown, so the refusal comes from executing the
  // operation and carries no "returned error 422" prefix.
  Status status = client().DeleteWorkspace("ws_nowhere");
  ASSERT_FALSE(status);
  const std::string& text = status.error().message();
  EXPECT_EQ(text.rfind("input:", 0), 0u) << text;
  EXPECT_NE(text.find(": workspaceDelete "), std::string::npos) << text;
  // The text ends in a newline, which code that prints or compares it has to expect.
  EXPECT_EQ(text.back(), '\n');
}

}  // namespace
}  // namespace orvex::testsupport
