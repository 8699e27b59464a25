// The JSON mapping of records: which input fields are left out, the order fields are written
// in, and lenient but type-checked decoding.
#include <cmath>
#include <functional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "sdk/operations.h"
#include "sdk/records.h"
#include "support/json_reference.h"
#include "sys/json.h"
#include "sys/json_writer.h"

namespace orvex::sdk {
namespace {

// The data of operations' answers, as the exchange decodes them.
using ListServicesData = DataOf<ServiceConnection, kListServicesOperation>;

// Gives the compact text of a record. A record passed here becomes a JSON tree by implicit
// conversion, so the tests cover that mapping and the encoder together.
std::string encoded(const sys::Json& json) {
  return sys::encodeJSON(json);
}

TEST(InputRecordsTest, CreateServiceInputLeavesOutEmptyFieldsButKeepsPresentZeroDurations) {
  CreateServiceInput input;
  input.Name = "api";
  input.Image = "nginx:1";
  // Only the name is written: the three empty texts and the 0 are left out, giving
  // {"name":"media"}. In the volumes below, size 0 is likewise dropped while 5 is written as
  // sizeGi.
  input.Bucket = BucketMountInput{"media", "", "", "", 0};
  input.Volumes = {{"data", "/data", 0}, {"logs", "/logs", 5}};
  // This 0 is written, unlike a volume size of 0, because the field counts as present once it is
  // assigned.
  input.TeardownOverlapSeconds = 0;
  EXPECT_EQ(encoded(input),
            R"({"name":"api","image":"nginx:1","volumes":[{"name":"data","mountPath":"/data"},)"
            R"({"name":"logs","mountPath":"/logs","sizeGi":5}],"bucket":{"name":"media"},)"
            R"("teardownOverlapSeconds":0})");
}

TEST(InputRecordsTest, UpdateServiceInputSendsOnlyPresentSettingsEvenWhenEmpty) {
  UpdateServiceInput input;
  input.Name = "api";
  input.WorkspaceSlug = "team";
  input.Memory = "";
  input.TeardownEnabled = false;
  input.TeardownOverlapSeconds = 0;
  input.DestroyTimeoutSeconds = 3600;
  // Assigned last but written before destroyTimeoutSeconds: the output follows the record's own
  // field order, not the order of assignment.
  input.Ports = {{"http", 8080, "http", "public"}};
  EXPECT_EQ(encoded(input),
            R"({"name":"api","workspaceSlug":"team","memory":"","ports":[{"name":"http",)"
            R"("port":8080,"protocol":"http","visibility":"public"}],)"
            R"("destroyTimeoutSeconds":3600,"teardownEnabled":false,"teardownOverlapSeconds":0})");

  EXPECT_EQ(encoded(UpdateServiceInput{}), "{}");
}

// An empty list is written as null and not left out, while replace appears only when true. The
// keys of a deletion follow the same rule as envVars.
TEST(InputRecordsTest, SecretsInputsAlwaysCarryTheirList) {
  SetSecretsInput set;
  set.Name = "api";
  set.EnvVars = {{"A", "x=y"}};
  EXPECT_EQ(encoded(set), R"({"name":"api","envVars":[{"key":"A","value":"x=y"}]})");
  set.Replace = true;
  EXPECT_EQ(encoded(set), R"({"name":"api","envVars":[{"key":"A","value":"x=y"}],"replace":true})");
  EXPECT_EQ(encoded(SetSecretsInput{}), R"({"envVars":null})");

  DeleteSecretsInput remove;
  remove.ServiceID = "svc_1";
  remove.WorkspaceSlug = "team";
  remove.Keys = {"B"};
  EXPECT_EQ(encoded(remove), R"({"serviceId":"svc_1","workspaceSlug":"team","keys":["B"]})");
  EXPECT_EQ(encoded(DeleteSecretsInput{}), R"({"keys":null})");
}

TEST(InputRecordsTest, SmallInputsWriteRequiredFieldsEvenWhenEmpty) {
  EXPECT_EQ(encoded(TemplateDeployInput{}), R"({"template":"","name":""})");
  // The empty fourth field is left out, but the PASSWORD variable keeps its empty value in the
  // text.
  TemplateDeployInput deploy{"redis", "cache", "team", "", {"eu"}, {{"PASSWORD", ""}}};
  EXPECT_EQ(encoded(deploy), R"({"template":"redis","name":"cache","workspaceSlug":"team",)"
                             R"("regions":["eu"],"variables":[{"key":"PASSWORD","value":""}]})");
  EXPECT_EQ(encoded(LogsInput{"svc", "RUNTIME", "", "", "error", 100}),
            R"({"serviceId":"svc","logType":"RUNTIME","query":"error","limit":100})");
  EXPECT_EQ(encoded(CreateRepoInput{"r", "", "", "backend", ""}),
            R"({"name":"r","project":"backend"})");
  EXPECT_EQ(encoded(GetRepoTokenInput{}), R"({"name":""})");
  EXPECT_EQ(encoded(CreateProjectInput{"p", "team"}), R"({"name":"p","workspaceSlug":"team"})");
  EXPECT_EQ(encoded(ServicePortInput{}), R"({"name":"","port":0,"protocol":"","visibility":""})");
}

TEST(OutputRecordsTest, ServiceKeepsNullTeardownAndWritesEveryFieldInOrder) {
  // The answer holds an unknown field, which is ignored, nulls for a list and a text, which become
  // an empty list and empty text, and a null overlap, which stays distinct from 0.
  ListServicesData data = sys::Json::parse(R"({"serviceList":{"nodes":[{
      "id":"svc_1","name":"api","status":"active","unknownField":{"x":1},
      "ports":[{"name":"http","port":"8080","protocol":"http"}],
      "teardownOverlapSeconds":null,"teardownDrainingSeconds":30,"destroyTimeoutSeconds":0,
      "envVars":null,"memory":null}]}})")
                              .get<ListServicesData>();
  ASSERT_EQ(data.value.Nodes.size(), 1u);
  const Service& service = data.value.Nodes[0];
  EXPECT_EQ(service.Ports.at(0).Port, "8080");
  EXPECT_FALSE(service.TeardownOverlapSeconds.has_value());
  EXPECT_EQ(service.TeardownDrainingSeconds, 30);

  // Unlike the inputs, this record writes fields the answer lacked, so projectId appears as "".
  // The null overlap goes back out as null.
  EXPECT_EQ(encoded(service),
            R"({"id":"svc_1","projectId":"","name":"api","subdomain":"","source":"","repo":"",)"
            R"("image":"","branch":"","status":"active","errorMessage":"","envVars":[],)"
            R"("ports":[{"name":"http","port":"8080","protocol":"http","visibility":"",)"
            R"("internalEndpoint":"","publicEndpoint":""}],"gitProvider":"","commitHash":"",)"
            R"("memory":"","vcpus":"","customDomain":"","customDomainStatus":"","buildPack":"",)"
            R"("buildCommand":"","startCommand":"","publishDirectory":"","rootDirectory":"",)"
            R"("dockerfilePath":"","teardownEnabled":false,"teardownOverlapSeconds":null,)"
            R"("teardownDrainingSeconds":30,"destroyTimeoutSeconds":0,"createdAt":"",)"
            R"("updatedAt":""})");
}

TEST(OutputRecordsTest, NumbersDecodeIntoTheirTypes) {
  // The integers 1 and 512 must be accepted for floating-point fields; the reverse, 1.5 for an
  // integer field, is an error in the next test.
  auto metrics = sys::Json::parse(R"({"cpuUsage":{"metric":"cpu","dataPoints":[
      {"timestamp":"t1","value":0.25},{"timestamp":"t2","value":1}]},
      "memoryLimitMB":512,"cpuLimitVCPUs":0.5,"volumeSizeGi":10})")
                     .get<ServiceMetrics>();
  ASSERT_EQ(metrics.CPUUsage.DataPoints.size(), 2u);
  EXPECT_DOUBLE_EQ(metrics.CPUUsage.DataPoints[0].Value, 0.25);
  EXPECT_DOUBLE_EQ(metrics.CPUUsage.DataPoints[1].Value, 1.0);
  EXPECT_DOUBLE_EQ(metrics.MemoryLimitMB, 512.0);
  EXPECT_EQ(metrics.VolumeSizeGi, 10);
  // The answer held no disk usage, so this is a default series; its empty list is written as [],
  // where the secrets inputs give null.
  EXPECT_EQ(encoded(metrics.DiskUsageMB), R"({"metric":"","dataPoints":[]})");
}

struct TypeCase {
  const char* json;
  const char* error;
};

TEST(OutputRecordsTest, WrongTypesAreDecodingErrorsNamingWhere) {
  // Nothing is coerced: the text "300" is not parsed, 1.5 is not truncated and 1 is not taken as
  // true. 18446744073709551615 is 2^64 - 1, which fits an unsigned 64-bit integer but not a signed
  // one, so it gets a range message instead of a type message.
  const TypeCase cases[] = {
      {R"({"ttl":"300"})", "ttl: expected integer, got text"},
      {R"({"ttl":1.5})", "ttl: expected integer, got number"},
      {R"({"ttl":18446744073709551615})", "ttl: integer 18446744073709551615 out of range"},
      {R"({"managed":1})", "managed: expected boolean, got integer"},
      {R"({"name":["a"]})", "name: expected text, got list"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    try {
      ZoneRecord record;
      record = sys::Json::parse(c.json).get<ZoneRecord>();
      ADD_FAILURE() << "decoded without error";
    } catch (const std::exception& e) {
      EXPECT_STREQ(e.what(), c.error);
    }
  }
}

// Gives every value of a record's tree something to escape or spell, and tries a value of each
// kind in each empty list and null, keeping the first the record decodes. A few rounds of
// decoding and enriching again reach into the records and lists this fills in.
class Enricher {
 public:
  // The callback must decode the same tree that walk is given, because fill puts a candidate into
  // that tree and then asks whether the whole still decodes.
  explicit Enricher(std::function<bool()> decodes) : decodes_(std::move(decodes)) {}

  void walk(sys::Json& node) {
    // Covers HTML characters, quotes, control characters, non-ASCII text, invalid UTF-8 (the byte
    // 0xff, and 0xc3 without its continuation byte) and empty text. The counter wraps, so the
    // fifth string visited gets "plain" again.
    static const char* const kStrings[] = {
        "plain", "<b>a&b</b> \"q\" \\ / \n\t\b\f\r\x01\x1f\x7f é 🎉", "bad \xff\xc3( end", ""};
    static const double kFloats[] = {0.1, 512, 1e21, 1.5e-7, -0.0, 1e300, std::nan(""), 0.25};
    switch (node.type()) {
      case sys::Json::value_t::string:
        node = kStrings[strings_++ % std::size(kStrings)];
        break;
      case sys::Json::value_t::number_integer:
      case sys::Json::value_t::number_unsigned:
        // This is -(2^53 + 1), which a double cannot hold exactly, so an integer passed through a
        // double on the way would come out changed.
        node = -9007199254740993;
        break;
      case sys::Json::value_t::number_float:
        node = kFloats[floats_++ % std::size(kFloats)];
        break;
      case sys::Json::value_t::boolean:
        node = true;
        break;
      case sys::Json::value_t::object:
        for (auto& member : node) walk(member);
        break;
      case sys::Json::value_t::array:
        // A list filled here is walked at once, so its elements are enriched too. Empty objects
        // among them have nothing to walk until the next round, when encoding the record writes
        // out their fields.
        if (node.empty()) {
          fill(node, {sys::Json::parse(R"(["s","t"])"), sys::Json::parse("[-7,3]"),
                      sys::Json::parse("[0.5]"), sys::Json::parse("[{},{}]")});
        }
        for (auto& element : node) walk(element);
        break;
      case sys::Json::value_t::null:
        fill(node, {"s", -7, 0.5, true, sys::Json::object(), sys::Json::parse(R"(["s"])"),
                    sys::Json::parse("[{}]")});
        break;
      default:
        break;
    }
  }

 private:
  // Keeps the first candidate with which the whole tree decodes, so the rest of the tree must
  // already decode or none can succeed. If none fits, the node gets its old value back.
  void fill(sys::Json& node, std::initializer_list<sys::Json> candidates) {
    const sys::Json before = node;
    for (const sys::Json& candidate : candidates) {
      node = candidate;
      if (decodes_()) return;
    }
    node = before;
  }

  std::function<bool()> decodes_;
  std::size_t strings_ = 0, floats_ = 0;
};

// Compares three routes to the same text, indented by 2 and compact (-1): the streaming writer,
// the encoder and the reference. The writer is flushed before its stream is read.
template <typename T>
void expectWrittenAsEncoded(const T& record) {
  for (int indent : {2, -1}) {
    std::ostringstream direct;
    sys::JSONWriter writer(direct, indent);
    writeJSON(writer, record);
    writer.flush();
    // The record's field list written straight and through its tree, and the library's own
    // spelling of that tree.
    const sys::Json tree(record);
    EXPECT_EQ(direct.str(), sys::encodeJSON(tree, indent)) << "indent " << indent;
    EXPECT_EQ(direct.str(), testsupport::referenceJSON(tree, indent)) << "indent " << indent;
  }
}

template <typename T>
void checkRecord(const char* name) {
  SCOPED_TRACE(name);
  expectWrittenAsEncoded(T{});
  sys::Json tree;
  auto decodes = [&] {
    try {
      (void)tree.get<T>();
      return true;
    } catch (const std::exception&) {
      return false;
    }
  };
  T record{};
  // Each round can reach one level deeper: an empty list of records becomes [{},{}], the next
  // encoding gives those records their fields, and the walk after it fills them.
  for (int round = 0; round < 4; ++round) {
    tree = sys::Json(record);
    Enricher(decodes).walk(tree);
    record = tree.get<T>();
  }
  expectWrittenAsEncoded(record);
}

template <typename... T>
void checkRecords(const char* names) {
  std::istringstream list(names);
  std::string name;
  // Reads the next name up to a comma, skipping the space before it. The fold below runs left to
  // right, so the nth name goes with the nth type.
  auto next = [&] {
    std::getline(list >> std::ws, name, ',');
    return name;
  };
  (checkRecord<T>(next().c_str()), ...);
}

// Passes the list twice, as types and as its own text. A type with a comma inside, such as a
// template with two arguments, would be split and shift the names after it.
#define CHECK_RECORDS(...) checkRecords<__VA_ARGS__>(#__VA_ARGS__)

TEST(OutputRecordsTest, EveryRecordWritesItsTextAsTheEncoderDoes) {
  CHECK_RECORDS(
      AccountStatus, UsageLineItem, UsageBillBreakdown, Workspace, WorkspaceMember, WorkspaceInvite,
      Project, CreateProjectInput, EnvVar, ServicePort, Service, ServicePortInput, VolumeSpec,
      BucketMountInput, CreateServiceInput, UpdateServiceInput, CreateServiceResult,
      UpdateServiceResult, DeleteServiceResult, CreateRepoInput, CreateRepoResult,
      GetRepoTokenInput, GetRepoTokenResult, TemplateVariable, TemplateService, TemplateOutput,
      Template, TemplateServiceEndpoint, TemplateDeployedService, TemplateDeployedOutput,
      TemplateInstance, TemplateVariableValue, TemplateDeployInput, TemplateDeployResult, DNSZone,
      ZoneRecord, AddDomainResult, RemoveDomainResult, ChatMessage, ReadChatResult, SendChatResult,
      LogsInput, LogEntry, LogsResult, MetricDataPoint, MetricSeries, ServiceMetrics, ExecResult,
      SetSecretsInput, DeleteSecretsInput, SetSecretsResult);
  CHECK_RECORDS(ProjectConnection, ServiceConnection);

  // Fields left out when empty are in no default record's text, so none of the above set
  // them: set, they are written too.
  CreateServiceInput create;
  create.Name = "api <&>";
  create.Bucket = BucketMountInput{"media", "", "", "", 0};
  create.Volumes = {{"data", "/data", 0}, {"logs", "/logs", 5}};
  create.TeardownOverlapSeconds = 0;
  expectWrittenAsEncoded(create);
  UpdateServiceInput update;
  update.Memory = "";
  update.TeardownEnabled = false;
  update.Ports = {{"http", 8080, "http", "public"}};
  expectWrittenAsEncoded(update);
}

}  // namespace
}  // namespace orvex::sdk
