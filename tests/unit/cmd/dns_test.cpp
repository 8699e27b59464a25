// `orvex dns` and `orvex domain` in-process against a fake platform: what each sends and
// prints, human and JSON, and which of them check the context first.
#include <gtest/gtest.h>

#include "support/in_process.h"

namespace orvex::testsupport {
namespace {

using DNSCommandsTest = InProcessTest;

// Builds one record as the platform would answer it, shared by the list answers and the add
// answer. `ttl` and `managed` stay a number and a boolean, so a test can tell a JSON false from a
// table cell left blank. `createdAt` is an empty string throughout.
sys::Json record(const char* id, const char* name, const char* type, const char* content, int ttl,
                 bool managed) {
  return {{"id", id},   {"name", name},       {"type", type},   {"content", content},
          {"ttl", ttl}, {"managed", managed}, {"createdAt", ""}};
}

// Checks the full table once, character for character, then runs three smaller answers through a
// case table that looks only for the part that matters.
TEST_F(DNSCommandsTest, ZonesShowStatusAndErrorInATable) {
  // `respondTo` also names the variables that go with the request: without `-w` the workspace is
  // null, not the word "default" that the context line shows.
  platform->respondTo(
      "listDNSZones", {{"ws", nullptr}},
      {{"dnsListZones",
        {{{"id", "z1"}, {"zone", "example.com"}, {"status", "active"}, {"error", ""}},
         {{"id", "z2"}, {"zone", "staging.dev"}, {"status", "pending"}, {"error", "no NS yet"}}}}});
  // The two surplus words do not make the run fail: it exits with 0 and prints the same table.
  InProcessResult r = run({"dns", "zones", "extra", "words"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The context line goes to standard error, so standard output holds nothing but the table and
  // can be compared whole.
  EXPECT_EQ(r.err, "  ▸ workspace=default\n");
  EXPECT_EQ(r.out,
            "\n"
            "╭──────────────┬────────────────────────╮\n"
            "│ ZONE         │ STATUS                 │\n"
            "├──────────────┼────────────────────────┤\n"
            "│ example.com  │ ● active               │\n"
            "│ staging.dev  │ ◐ pending — no NS yet  │\n"
            "╰──────────────┴────────────────────────╯\n"
            "  2 zones\n"
            "\n");

  // No zones gives a sentence in place of the table, and one zone gives the singular "1 zone". The
  // one-zone answers leave out `error` and `createdAt`, yet the JSON output still has both, as
  // empty strings, so scripts find the same keys whatever the platform sends.
  const struct {
    sys::Json zones;
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {sys::Json::array(), {"dns", "zones"}, "  No DNS zones\n"},
      {{{{"id", "z1"}, {"zone", "a.io"}, {"status", "active"}}}, {"dns", "zones"}, "  1 zone\n"},
      {{{{"id", "z1"}, {"zone", "a.io"}, {"status", "active"}}},
       {"dns", "zones", "--json"},
       "[\n  {\n    \"id\": \"z1\",\n    \"zone\": \"a.io\",\n    \"status\": \"active\",\n"
       "    \"error\": \"\",\n    \"createdAt\": \"\"\n  }\n]\n"},
  };
  for (const auto& c : cases) {
    platform->respond("listDNSZones", {{"dnsListZones", c.zones}});
    r = run(c.args);
    ASSERT_EQ(r.status, 0) << r.err;
    // A search, not a comparison: the one-zone run prints its count below a table that the case
    // does not spell out.
    EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
  }
}

TEST_F(DNSCommandsTest, RecordsMarkTheOnesThePlatformManages) {
  // `-w team` arrives as `ws`. In the table a managed record reads "system" and the other one has
  // an empty cell, so a plain false is never printed as a word.
  platform->respondTo("listDNSRecords", {{"zone", "example.com"}, {"ws", "team"}},
                      {{"dnsListRecords",
                        {record("r1", "@", "NS", "ns1.orvex.cloud", 3600, true),
                         record("r2", "www", "A", "1.2.3.4", 300, false)}}});
  InProcessResult r = run({"dns", "records", "example.com", "-w", "team"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "\n"
            "╭─────┬───────┬───────┬──────────────────┬───────┬──────────╮\n"
            "│ ID  │ NAME  │ TYPE  │ CONTENT          │ TTL   │ MANAGED  │\n"
            "├─────┼───────┼───────┼──────────────────┼───────┼──────────┤\n"
            "│ r1  │ @     │ NS    │ ns1.orvex.cloud  │ 3600  │ system   │\n"
            "│ r2  │ www   │ A     │ 1.2.3.4          │ 300   │          │\n"
            "╰─────┴───────┴───────┴──────────────────┴───────┴──────────╯\n"
            "  2 records\n"
            "\n");

  platform->respond("listDNSRecords",
                    {{"dnsListRecords", {record("r2", "www", "A", "1.2.3.4", 300, false)}}});
  // JSON keeps `managed` as a boolean where the table uses a word. The first key shows that the
  // field order survives: sorted by name, the object would begin with `content`, not `id`.
  r = run({"dns", "records", "example.com", "--json"});
  sys::Json list = sys::Json::parse(r.out);
  EXPECT_EQ(list[0]["managed"], false);
  EXPECT_EQ(list[0].begin().key(), "id");

  // Without records the sentence stands alone, with no table, no count and no blank lines around
  // it.
  platform->respond("listDNSRecords", {{"dnsListRecords", sys::Json::array()}});
  EXPECT_EQ(run({"dns", "records", "example.com"}).out, "  No records\n");
}

// Add runs once for each TTL case against the same answer. Delete is then run without any
// confirming flag or typed reply and must go straight through.
TEST_F(DNSCommandsTest, AddSendsTheTTLAndDeleteAsksNothing) {
  // One answer serves the three cases although its `ttl` is 300 in each, because the success line
  // prints only name, type and content.
  sys::Json added = {{"dnsAddRecord", record("r9", "www", "CNAME", "myapi.orvex.app", 300, false)}};
  const struct {
    std::vector<std::string> flags;
    // `ttl` is a JSON value so that it can hold null. No flag sends 300, `--ttl 3600` sends 3600,
    // and `--ttl 0` sends null, not the number 0.
    sys::Json ttl;
  } cases[] = {{{}, 300}, {{"--ttl", "3600"}, 3600}, {{"--ttl", "0"}, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ttl.dump());
    // The record type is sent as typed, in lower case. The "CNAME" in the success line therefore
    // comes from the platform's answer, not from the argument.
    platform->respondTo("addDNSRecord",
                        {{"zone", "example.com"},
                         {"name", "www"},
                         {"recordType", "cname"},
                         {"content", "myapi.orvex.app"},
                         {"ttl", c.ttl},
                         {"ws", nullptr}},
                        added);
    std::vector<std::string> args = {"dns", "add",   "example.com",
                                     "www", "cname", "myapi.orvex.app"};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    InProcessResult r = run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "  ✓ Record added: www CNAME myapi.orvex.app\n");
  }

  platform->respondTo("deleteDNSRecord",
                      {{"zone", "example.com"}, {"recordId", "r9"}, {"ws", "team"}},
                      {{"dnsDeleteRecord", true}});
  InProcessResult r = run({"dns", "delete", "example.com", "r9", "-w", "team"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "  ✓ Record deleted\n");
  // The platform's field is `dnsDeleteRecord`, but the JSON output has its own shape, `deleted`,
  // which scripts rely on.
  platform->respond("deleteDNSRecord", {{"dnsDeleteRecord", true}});
  r = run({"dns", "delete", "example.com", "r9", "--json"});
  EXPECT_EQ(r.out, "{\n  \"deleted\": true\n}\n");

  // The type is not refused locally: SRV goes out in the request and the refusal is the platform's
  // text, printed after "input: " with status 1.
  platform->respondError("addDNSRecord", "record type \"SRV\" is not supported");
  r = run({"dns", "add", "example.com", "x", "SRV", "y"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "  ▸ workspace=default\n  ✕ input: record type \"SRV\" is not supported\n\n");
}

// Each run here needs an answer to `listProjects` as well as one to its own request, because the
// workspace is checked before the domain is touched.
TEST_F(DNSCommandsTest, DomainsCheckTheContextFirst) {
  sys::Json projects = {{"projectList", {{"nodes", {{{"id", "p"}, {"slug", "backend"}}}}}}};
  platform->respond("listProjects", projects);
  // The project goes out as the slug that was typed, "backend", and not as the id "p" from the
  // project list.
  platform->respondTo(
      "addDomain",
      {{"name", "api"}, {"domain", "api.example.com"}, {"project", "backend"}, {"ws", nullptr}},
      {{"domainAdd",
        {{"serviceId", "s1"},
         {"domain", "api.example.com"},
         {"status", "provisioning"},
         {"message", "Certificate on its way"}}}});
  InProcessResult r = run({"domain", "add", "api", "api.example.com", "--project", "backend"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "\n"
            "  ✓ Domain api.example.com added to api\n"
            "  Status          ◐ provisioning\n"
            "  Note            Certificate on its way\n"
            "\n");
  // The oldest request of the test must be the context check. If the order were turned round,
  // `addDomain` would stand here.
  EXPECT_EQ(platform->sent()[0]["operationName"], "listProjects");

  platform->respond("listProjects", projects);
  platform->respond("addDomain", {{"domainAdd",
                                   {{"serviceId", "s1"},
                                    {"domain", "api.example.com"},
                                    {"status", "active"},
                                    {"message", ""}}}});
  // `domains` works as another name for `domain`. The empty message in this answer must drop the
  // whole Note line, label included.
  r = run({"domains", "add", "api", "api.example.com"});
  EXPECT_EQ(r.out.find("Note"), std::string::npos) << r.out;

  platform->respond("listProjects", projects);
  platform->respondTo("removeDomain", {{"name", "api"}, {"project", nullptr}, {"ws", nullptr}},
                      {{"domainRemove", {{"serviceId", "s1"}, {"message", "Domain removed"}}}});
  // Without `--project` the project is sent as null, and the text after the tick is the message
  // from the answer.
  r = run({"domain", "remove", "api"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "  ✓ Domain removed\n");

  // An unusable workspace stops before the domain request.
  platform->respondError("listProjects", "workspace \"gone\" not found");
  r = run({"domain", "remove", "api", "-w", "gone", "--json"});
  EXPECT_EQ(r.status, 1);
  // The one request counted is from the successful remove above. A count of two would mean that
  // the failed check had not held the second one back.
  EXPECT_EQ(platform->sent("removeDomain").size(), 1u);
}

// A group without a subcommand is no error: the help goes to standard output with status 0, and
// both groups name the same DNS page and name servers.
TEST_F(DNSCommandsTest, GroupsAloneShowTheirHelp) {
  for (const char* group : {"dns", "domain"}) {
    InProcessResult r = run({group});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("https://app.orvex.cloud/dns"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("ns1.orvex.cloud / ns2.orvex.cloud"), std::string::npos) << r.out;
  }
  // Help must work without a reachable platform, so neither group may send even the context check.
  // The empty standard error fits this: no workspace line is printed.
  EXPECT_TRUE(platform->requests().empty());
}

}  // namespace
}  // namespace orvex::testsupport
