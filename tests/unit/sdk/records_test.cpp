// The JSON mapping of records: which input fields are left out, the order fields are written
// in, and lenient but type-checked decoding.
#include <string>

#include <gtest/gtest.h>

#include "sdk/operations.h"
#include "sdk/records.h"
#include "sys/json.h"

namespace orvex::sdk {
namespace {

std::string encoded(const sys::Json& json) {
  return sys::encodeJSON(json);
}

TEST(InputRecordsTest, CreateServiceInputLeavesOutEmptyFieldsButKeepsPresentZeroDurations) {
  CreateServiceInput input;
  input.Name = "api";
  input.Image = "nginx:1";
  input.Bucket = BucketMountInput{"media", "", "", "", 0};
  input.Volumes = {{"data", "/data", 0}, {"logs", "/logs", 5}};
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
  input.Ports = {{"http", 8080, "http", "public"}};
  EXPECT_EQ(encoded(input),
            R"({"name":"api","workspaceSlug":"team","memory":"","ports":[{"name":"http",)"
            R"("port":8080,"protocol":"http","visibility":"public"}],)"
            R"("destroyTimeoutSeconds":3600,"teardownEnabled":false,"teardownOverlapSeconds":0})");

  EXPECT_EQ(encoded(UpdateServiceInput{}), "{}");
}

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
  ListServicesData data = sys::Json::parse(R"({"serviceList":{"nodes":[{
      "id":"svc_1","name":"api","status":"active","unknownField":{"x":1},
      "ports":[{"name":"http","port":"8080","protocol":"http"}],
      "teardownOverlapSeconds":null,"teardownDrainingSeconds":30,"destroyTimeoutSeconds":0,
      "envVars":null,"memory":null}]}})")
                              .get<ListServicesData>();
  ASSERT_EQ(data.ServiceList.Nodes.size(), 1u);
  const Service& service = data.ServiceList.Nodes[0];
  EXPECT_EQ(service.Ports.at(0).Port, "8080");
  EXPECT_FALSE(service.TeardownOverlapSeconds.has_value());
  EXPECT_EQ(service.TeardownDrainingSeconds, 30);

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
  auto metrics = sys::Json::parse(R"({"cpuUsage":{"metric":"cpu","dataPoints":[
      {"timestamp":"t1","value":0.25},{"timestamp":"t2","value":1}]},
      "memoryLimitMB":512,"cpuLimitVCPUs":0.5,"volumeSizeGi":10})")
                     .get<ServiceMetrics>();
  ASSERT_EQ(metrics.CPUUsage.DataPoints.size(), 2u);
  EXPECT_DOUBLE_EQ(metrics.CPUUsage.DataPoints[0].Value, 0.25);
  EXPECT_DOUBLE_EQ(metrics.CPUUsage.DataPoints[1].Value, 1.0);
  EXPECT_DOUBLE_EQ(metrics.MemoryLimitMB, 512.0);
  EXPECT_EQ(metrics.VolumeSizeGi, 10);
  EXPECT_EQ(encoded(metrics.DiskUsageMB), R"({"metric":"","dataPoints":[]})");
}

struct TypeCase {
  const char* json;
  const char* error;
};

TEST(OutputRecordsTest, WrongTypesAreDecodingErrorsNamingWhere) {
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

}  // namespace
}  // namespace orvex::sdk
