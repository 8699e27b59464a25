// Every Client method: the operation it sends, its literal document, and the variables its
// arguments become (empty text and 0 as null, inputs leaving out exactly their empty fields).
#include <functional>
#include <memory>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "sdk/client.h"
#include "sdk/graphql.h"
#include "sdk/operations.h"
#include "sdk/records.h"
#include "unit/sdk/fake_transport.h"

namespace orvex::sdk {
namespace {

using testing::FakeTransport;

// Returns the first entry whose name matches as text, so a duplicate name would hide the later
// entry. An unknown operation gives nullptr, which has to be ruled out before a string is built
// from it.
const char* documentOf(const std::string& operation) {
  for (const auto& entry : operationDocuments()) {
    if (operation == entry.name) return entry.document;
  }
  return nullptr;
}

Effect effectOf(const std::string& operation) {
  for (const auto& entry : operationDocuments()) {
    if (operation == entry.name) return entry.effect;
  }
  // This failure reports the unknown name but does not stop the test, so the caller goes on with
  // Change.
  ADD_FAILURE() << "no operation " << operation;
  return Effect::Change;
}

// One call of a client method and the request it must produce. An operation may have several rows,
// as readChat does to try zero and nonzero cursors and limits.
struct MethodCase {
  const char* operation;
  // Lambdas with and without captures share one table through std::function. The input records are
  // captured by reference, so they must outlive the table.
  std::function<bool(const Client&)> call;  // true on success
  const char* variables;                    // compact JSON; nullptr: no "variables" key
};

template <typename R>
bool ok(const R& result) {
  return result.has_value();
}

// Runs every row against its own fake transport and compares the request sent with the row: the
// keys of the body and their order, the variables, the operation name, the document and the
// transport flags. An operation added without a row fails the closing comparison.
TEST(OperationsTest, EachMethodSendsItsOperationWithItsVariables) {
  CreateServiceInput create;
  create.Name = "api";
  create.Source = "repo";
  create.Repo = "myrepo";
  UpdateServiceInput update;
  update.Name = "api";
  // Memory is set to empty text, which differs from leaving it unset: the row below expects
  // "memory":"" in the input, while settings never assigned are absent.
  update.Memory = "";
  TemplateDeployInput deploy;
  deploy.Template = "postgres";
  LogsInput logs;
  logs.ServiceID = "svc_1";
  logs.LogType = "BUILD";
  SetSecretsInput set;
  set.Name = "api";
  set.EnvVars = {{"A", "1"}};
  set.Replace = true;
  DeleteSecretsInput remove;
  remove.Name = "api";
  remove.Project = "backend";
  // The repeated key must be sent as ["A","A"]; the client neither removes the duplicate nor
  // rejects it.
  remove.Keys = {"A", "A"};

  // Variables are compared as encoded text, so the order of keys counts and null differs from a
  // missing key. An empty plain argument becomes null, as in {"ws":null}, while an empty optional
  // field inside an "input" object is left out: createProject with an empty workspace gives just
  // {"name":"api"}.
  const MethodCase cases[] = {
      {"getAccountStatus", [](const Client& c) { return ok(c.GetAccountStatus()); }, nullptr},
      {"getUsageBillBreakdown", [](const Client& c) { return ok(c.GetUsageBillBreakdown("")); },
       R"({"ws":null})"},
      {"listWorkspaces", [](const Client& c) { return ok(c.ListWorkspaces()); }, nullptr},
      {"createWorkspace", [](const Client& c) { return ok(c.CreateWorkspace("Team", "team", "")); },
       R"({"name":"Team","slug":"team","description":null})"},
      {"deleteWorkspace", [](const Client& c) { return ok(c.DeleteWorkspace("ws_1")); },
       R"({"id":"ws_1"})"},
      {"listWorkspaceMembers", [](const Client& c) { return ok(c.ListWorkspaceMembers("team")); },
       R"({"slug":"team"})"},
      {"inviteToWorkspace",
       [](const Client& c) { return ok(c.InviteToWorkspace("ws_1", "bob@example.com", "")); },
       R"({"id":"ws_1","user":"bob@example.com","role":null})"},
      {"removeWorkspaceMember",
       [](const Client& c) { return ok(c.RemoveWorkspaceMember("ws_1", "u_2")); },
       R"({"wsId":"ws_1","userId":"u_2"})"},
      {"listMyInvites", [](const Client& c) { return ok(c.ListMyInvites()); }, nullptr},
      {"listWorkspaceInvites", [](const Client& c) { return ok(c.ListWorkspaceInvites("team")); },
       R"({"slug":"team"})"},
      {"acceptInvite", [](const Client& c) { return ok(c.AcceptInvite("inv_1")); },
       R"({"id":"inv_1"})"},
      {"declineInvite", [](const Client& c) { return ok(c.DeclineInvite("inv_2")); },
       R"({"id":"inv_2"})"},
      {"revokeInvite", [](const Client& c) { return ok(c.RevokeInvite("inv_3")); },
       R"({"id":"inv_3"})"},
      {"listProjects", [](const Client& c) { return ok(c.ListProjects("")); }, R"({"ws":null})"},
      {"createProject", [](const Client& c) { return ok(c.CreateProject("api", "")); },
       R"({"input":{"name":"api"}})"},
      {"deleteProject", [](const Client& c) { return ok(c.DeleteProject("api", "team")); },
       R"({"slug":"api","ws":"team"})"},
      {"createService", [&](const Client& c) { return ok(c.CreateService(create)); },
       R"({"input":{"name":"api","source":"repo","repo":"myrepo"}})"},
      {"updateService", [&](const Client& c) { return ok(c.UpdateService(update)); },
       R"({"input":{"name":"api","memory":""}})"},
      {"deleteService",
       [](const Client& c) { return ok(c.DeleteService({.name = "api"}, {.workspace = "t"})); },
       R"({"name":"api","serviceId":null,"project":null,"projectId":null,"ws":"t"})"},
      {"listServices", [](const Client& c) { return ok(c.ListServices("", "")); },
       R"({"ws":null,"proj":null})"},
      {"createRepo",
       [](const Client& c) {
         CreateRepoInput input;
         input.Name = "myrepo";
         return ok(c.CreateRepo(input));
       },
       R"({"input":{"name":"myrepo"}})"},
      {"getRepoToken", [](const Client& c) { return ok(c.GetRepoToken("myrepo", "github", "t")); },
       R"({"input":{"name":"myrepo","host":"github","workspaceSlug":"t"}})"},
      {"listTemplates", [](const Client& c) { return ok(c.ListTemplates("")); },
       R"({"search":null})"},
      {"deployTemplate", [&](const Client& c) { return ok(c.DeployTemplate(deploy)); },
       R"({"input":{"template":"postgres","name":""}})"},
      {"listTemplateInstances",
       [](const Client& c) { return ok(c.ListTemplateInstances("api", "", "")); },
       R"({"project":"api","projectId":null,"ws":null})"},
      {"listDNSZones", [](const Client& c) { return ok(c.ListDNSZones("team")); },
       R"({"ws":"team"})"},
      {"listDNSRecords", [](const Client& c) { return ok(c.ListDNSRecords("example.com", "")); },
       R"({"zone":"example.com","ws":null})"},
      {"addDNSRecord",
       [](const Client& c) {
         // No ttl is given here, so null is expected; the next row gives 300 and expects the
         // number.
         return ok(c.AddDNSRecord(
             {.zone = "example.com", .name = "www", .type = "CNAME", .content = "x.example.net"},
             ""));
       },
       R"({"zone":"example.com","name":"www","recordType":"CNAME","content":"x.example.net",)"
       R"("ttl":null,"ws":null})"},
      {"addDNSRecord",
       [](const Client& c) {
         return ok(c.AddDNSRecord(
             {.zone = "example.com", .name = "@", .type = "A", .content = "1.2.3.4", .ttl = 300},
             "t"));
       },
       R"({"zone":"example.com","name":"@","recordType":"A","content":"1.2.3.4","ttl":300,)"
       R"("ws":"t"})"},
      {"deleteDNSRecord",
       [](const Client& c) { return ok(c.DeleteDNSRecord("example.com", "rec_1", "")); },
       R"({"zone":"example.com","recordId":"rec_1","ws":null})"},
      {"addDomain",
       [](const Client& c) { return ok(c.AddDomain("api", "api.example.com", "", "t")); },
       R"({"name":"api","domain":"api.example.com","project":null,"ws":"t"})"},
      {"removeDomain", [](const Client& c) { return ok(c.RemoveDomain("api", "backend", "")); },
       R"({"name":"api","project":"backend","ws":null})"},
      {"sendChatMessage", [](const Client& c) { return ok(c.SendChatMessage("team", "", "hi")); },
       R"({"ws":"team","channel":null,"content":"hi"})"},
      {"readChat", [](const Client& c) { return ok(c.ReadChat("team", "", 0, 50)); },
       R"({"ws":"team","channel":null,"cursor":null,"limit":50})"},
      {"readChat", [](const Client& c) { return ok(c.ReadChat("team", "backend", 42, 0)); },
       R"({"ws":"team","channel":"backend","cursor":42,"limit":null})"},
      {"getServiceLogs", [&](const Client& c) { return ok(c.GetLogs(logs)); },
       R"({"input":{"serviceId":"svc_1","logType":"BUILD"}})"},
      {"getServiceMetrics",
       [](const Client& c) { return ok(c.GetMetrics("svc_1", "ONE_HOUR", 0)); },
       R"({"serviceId":"svc_1","timeRange":"ONE_HOUR","maxDataPoints":null})"},
      {"getServiceMetrics",
       [](const Client& c) { return ok(c.GetMetrics("svc_1", kMetricTimeRangeSevenDays, 50)); },
       R"({"serviceId":"svc_1","timeRange":"SEVEN_DAYS","maxDataPoints":50})"},
      {"execService",
       [](const Client& c) { return ok(c.Exec({.name = "api"}, {.workspace = "t"}, "echo hi")); },
       R"({"serviceId":null,"name":"api","command":"echo hi","project":null,"ws":"t"})"},
      {"setSecrets", [&](const Client& c) { return ok(c.SetSecrets(set)); },
       R"({"input":{"name":"api","envVars":[{"key":"A","value":"1"}],"replace":true}})"},
      {"deleteSecrets", [&](const Client& c) { return ok(c.DeleteSecrets(remove)); },
       R"({"input":{"name":"api","project":"backend","keys":["A","A"]}})"},
  };

  std::set<std::string> covered;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.operation);
    // Each row needs a fresh fake, because onlyBody expects exactly one recorded request and the
    // flag checks look at request 0.
    auto fake = std::make_shared<FakeTransport>();
    Client client =
        NewClient({.apiKey = "key", .endpoint = "http://platform.test/graphql", .transport = fake});
    // A null "data" decodes to the defaults: every method succeeds on it.
    fake->expect(200, R"({"data":null})");
    EXPECT_TRUE(c.call(client));

    sys::Json body = fake->onlyBody();
    std::vector<std::string> keys;
    for (const auto& item : body.items()) keys.push_back(item.key());
    // Such an operation must leave the key out altogether; "variables" sent as null or {} would
    // fail here.
    if (c.variables == nullptr) {
      EXPECT_EQ(keys, (std::vector<std::string>{"query", "operationName"}));
    } else {
      EXPECT_EQ(keys, (std::vector<std::string>{"query", "variables", "operationName"}));
      EXPECT_EQ(sys::encodeJSON(body["variables"]), c.variables);
    }
    EXPECT_EQ(body["operationName"], c.operation);
    // An unknown operation ends the whole test here, before the null pointer could be compared as
    // text on the next line.
    ASSERT_NE(documentOf(c.operation), nullptr);
    EXPECT_EQ(body["query"], documentOf(c.operation));
    // The operation's declared effect reaches the transport.
    const bool read = effectOf(c.operation) == Effect::Read;
    // Both flags follow from Effect::Read alone. execService is sent as a query but declared
    // Effect::Run, so it must arrive with both false, just like a mutation.
    EXPECT_EQ(fake->requests.at(0).readOnly, read);
    EXPECT_EQ(fake->requests.at(0).repeatable, read);
    covered.insert(c.operation);
  }
  // Each row's operation was already found in the table of documents, so a difference here means
  // an operation that no row calls.
  std::set<std::string> all;
  for (const auto& entry : operationDocuments()) all.insert(entry.name);
  EXPECT_EQ(covered, all);
}

TEST(OperationsTest, DocumentsAreLiteralWithTabIndentation) {
  const auto& documents = operationDocuments();
  ASSERT_FALSE(documents.empty());
  std::set<std::string> names;
  for (const auto& entry : documents) {
    SCOPED_TRACE(entry.name);
    std::string document = entry.document;
    names.insert(entry.name);
    // "\nquery NAME {\n" or "\nmutation NAME ($a: T, ...) {\n"
    ASSERT_EQ(document.substr(0, 1), "\n");
    // Takes the header line without its newlines. In "\nquery a {\n" the second newline is at
    // index 10, so 9 characters are taken from index 1, giving "query a {".
    std::string firstLine = document.substr(1, document.find('\n', 1) - 1);
    std::string kind = firstLine.substr(0, firstLine.find(' '));
    EXPECT_TRUE(kind == "query" || kind == "mutation") << firstLine;
    std::string head = kind + " " + entry.name;
    // Searching with rfind from position 0 tests only for a prefix. A header either has " {" right
    // after the name or a parameter list that starts with "$", so an empty "()" is refused.
    EXPECT_TRUE(firstLine == head + " {" || (firstLine.rfind(head + " ($", 0) == 0 &&
                                             firstLine.substr(firstLine.size() - 3) == ") {"))
        << firstLine;
    EXPECT_EQ(document.substr(document.size() - 3), "\n}\n");
    // The root field, whose key the answer's data is read under, opens the selection set.
    const std::string second = document.substr(firstLine.size() + 2);
    const std::string root = std::string("\t") + entry.rootField;
    EXPECT_EQ(second.substr(0, root.size()), root) << second;
    // The prefix match alone would also accept a longer field name, so the next character must end
    // the name: for a root "service", the line "\tserviceList" has 'L' there and fails. The size
    // check comes first to keep the index inside the text.
    EXPECT_TRUE(second.size() > root.size() &&
                std::string("(\n {").find(second[root.size()]) != std::string::npos)
        << second;
    // These rule out runs of spaces, a space at either end of a line, and carriage returns.
    EXPECT_EQ(document.find("  "), std::string::npos);
    EXPECT_EQ(document.find(" \n"), std::string::npos);
    EXPECT_EQ(document.find("\n "), std::string::npos);
    EXPECT_EQ(document.find("\r"), std::string::npos);
  }
  // Names must be unique, because the lookups by name stop at the first match.
  EXPECT_EQ(names.size(), documents.size());

  // One document in full, as sent.
  EXPECT_STREQ(documentOf("deleteDNSRecord"),
               "\nmutation deleteDNSRecord ($zone: String!, $recordId: ID!, $ws: String) {\n"
               "\tdnsDeleteRecord(zone: $zone, recordId: $recordId, workspaceSlug: $ws)\n}\n");
}

// Each document's declared effect fits its kind, so a new document cannot be mislabelled
// silently: a read is a query, a mutation is a change, and the one query that is no read is
// the command run in a container.
TEST(OperationsTest, DeclaredEffectsFitTheDocuments) {
  for (const auto& entry : operationDocuments()) {
    SCOPED_TRACE(entry.name);
    const std::string document = entry.document;
    const bool query = document.rfind("\nquery ", 0) == 0;
    const bool mutation = document.rfind("\nmutation ", 0) == 0;
    // Stops on any other kind of document, which the else branch below would otherwise judge as a
    // query.
    ASSERT_TRUE(query || mutation);
    if (mutation) {
      EXPECT_EQ(entry.effect, Effect::Change);
    } else {
      EXPECT_NE(entry.effect, Effect::Change);  // a query that changes something is a run
    }
  }
  EXPECT_EQ(effectOf("execService"), Effect::Run);
  EXPECT_EQ(effectOf("listProjects"), Effect::Read);
}

// A client wired to a fake transport, made anew for each test. Answers are queued first and used
// up in that order by the calls.
struct AnswerTest : ::testing::Test {
  // Must stay declared before client, whose initializer uses it: members are initialized in
  // declaration order.
  std::shared_ptr<FakeTransport> fake = std::make_shared<FakeTransport>();
  Client client =
      NewClient({.apiKey = "key", .endpoint = "http://platform.test/graphql", .transport = fake});
};

TEST_F(AnswerTest, AccountStatusNullIsNoRecordAndNoFailure) {
  fake->expectData({{"accountStatus", nullptr}});
  auto none = client.GetAccountStatus();
  // Two layers are checked: the outer result says the call succeeded, and the optional inside it
  // says whether there was an account status.
  ASSERT_TRUE(none);
  EXPECT_FALSE(none->has_value());

  fake->expectData({{"accountStatus", {{"email", "a@b.c"}, {"githubScopes", {"repo"}}}}});
  auto some = client.GetAccountStatus();
  ASSERT_TRUE(some);
  ASSERT_TRUE(some->has_value());
  EXPECT_EQ((*some)->Email, "a@b.c");
  EXPECT_EQ((*some)->GitHubScopes, std::vector<std::string>{"repo"});
}

// The boolean in the answer is not taken as the outcome: false under workspaceDelete still gives a
// successful result.
TEST_F(AnswerTest, MutationAnsweredFalseIsSuccess) {
  fake->expectData({{"workspaceDelete", false}});
  EXPECT_TRUE(client.DeleteWorkspace("ws_1"));
}

TEST_F(AnswerTest, MethodsReturnThePartTheirRowNames) {
  // ListProjects returns the nodes themselves, so the caller gets two projects and not the
  // projectList object around them.
  fake->expectData({{"projectList", {{"nodes", {{{"slug", "api"}}, {{"slug", "web"}}}}}}});
  auto projects = client.ListProjects("team");
  ASSERT_TRUE(projects);
  ASSERT_EQ(projects->size(), 2u);
  EXPECT_EQ(projects->at(1).Slug, "web");

  // A command that fails is still a successful call: exit code 127 and its stderr come back as
  // data.
  fake->expectData({{"serviceExec", {{"exitCode", 127}, {"stdout", ""}, {"stderr", "nope"}}}});
  auto exec = client.Exec({.name = "api"}, {}, "nope");
  ASSERT_TRUE(exec);
  EXPECT_EQ(exec->ExitCode, 127);
  EXPECT_EQ(exec->Stderr, "nope");
}

}  // namespace
}  // namespace orvex::sdk
