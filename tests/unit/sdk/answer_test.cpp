// The two ways of decoding a 200 answer held to each other: the reader straight into the
// records accepts plain answers and gives the records the generic tree gives; everything else
// it leaves to the tree, whose results and failure texts are the exchange's.
#include <string>

#include <gtest/gtest.h>

#include "sdk/codec.h"
#include "sdk/graphql.h"
#include "sdk/operations.h"

namespace orvex::sdk {
namespace {

template <typename Data>
void expectAgreement(const std::string& body, bool readerAccepts) {
  SCOPED_TRACE(body);
  Data read, decoded;
  bool accepted = readAnswer(body, [&](sys::JSONReader& in) { return codec::readValue(in, read); });
  Status status =
      decodeAnswer(body, [&](const sys::Json& json) { codec::decodeValue(json, decoded); });
  EXPECT_EQ(accepted, readerAccepts);
  if (accepted) {
    ASSERT_TRUE(status) << status.error().message();
    EXPECT_EQ(sys::encodeJSON(sys::Json(read)), sys::encodeJSON(sys::Json(decoded)));
  }
}

const std::string kService =
    R"({"id":"s1","projectId":"p","name":"api \u00e9\ud83d\ude00","envVars":[{"key":"K",)"
    R"("value":"a\"b\n"},null,{}],"ports":[{"name":"http","port":"8080","protocol":"TCP",)"
    R"("future":{"deep":[1,2.5,"x",{"y":null}]}}],"teardownEnabled":true,)"
    R"("teardownOverlapSeconds":30,"teardownDrainingSeconds":null,)"
    R"("destroyTimeoutSeconds":-1,"createdAt":null})";

TEST(ReadAnswer, AgreesWithTheTreeOnPlainAnswers) {
  const std::string accepted[] = {
      R"({"data":{"serviceList":{"nodes":[)" + kService + "," + kService + "]}}}",
      R"( {"extensions":null,"data":{"serviceList":{"nodes":[]}},"errors":null} )",
      R"({"data":{"serviceList":{"totalCount":2,"nodes":null}},"trace":[{"a":1}]})",
      R"({"data":{"serviceList":null}})",
      R"({"data":null})",
      R"({})",
      R"({"data":{"serviceL\u0069st":{"nodes":[{"name":"escaped key"}]}}})",
      // Fields in another order than the record's.
      R"({"data":{"serviceList":{"nodes":[{"updatedAt":"u","x":1,"name":"n","id":"i"}]}}})",
  };
  for (const std::string& body : accepted) expectAgreement<ListServicesData>(body, true);
  expectAgreement<GetServiceMetricsData>(
      R"({"data":{"serviceMetrics":{"cpuUsage":{"metric":"cpu","dataPoints":[)"
      R"({"timestamp":"t","value":0.25},{"value":-0},{"value":3},{"value":1e-7},)"
      R"({"value":18446744073709551615},{"value":123456789012345678901234567890}]},)"
      R"("memoryLimitMB":512,"cpuLimitVCPUs":0.5,"volumeSizeGi":-0}}})",
      true);
}

TEST(ReadAnswer, LeavesToTheTreeWhatItCouldGetWrong) {
  const std::string declined[] = {
      // What the tree refuses, with the exchange's own failure texts.
      R"({"data":{"serviceList":{"nodes":[{"name":7}]}}})",
      R"({"data":{"serviceList":{"nodes":[{"ports":[{"port":8080}]}]}}})",
      R"({"data":{"serviceList":{"nodes":[{"teardownOverlapSeconds":1.5}]}}})",
      R"({"data":{"serviceList":{"nodes":[{"destroyTimeoutSeconds":9223372036854775808}]}}})",
      R"({"data":{"serviceList":{"nodes":{}}}})",
      R"({"data":{"serviceList":[]}})",
      R"({"data":[]})",
      R"([])",
      R"({"data":{}} x)",
      R"({"data":{"serviceList":{"nodes":[]}}},)",
      // What the tree takes in its own way: a repeated key's last value, repaired strings,
      // errors and extensions.
      R"({"data":{"serviceList":{"nodes":[{"name":"a","name":null}]}}})",
      R"({"data":{"serviceList":{"nodes":[{"name":"a","id":"x","name":"b"}]}}})",
      R"({"data":{"serviceList":null},"data":{"serviceList":{"nodes":[{"id":"x"}]}}})",
      "{\"data\":{\"serviceList\":{\"nodes\":[{\"name\":\"bad \xFF byte\"}]}}}",
      R"({"data":{"serviceList":{"nodes":[{"name":"lone \ud800"}]}}})",
      R"({"data":null,"errors":[{"message":"boom"}]})",
      R"({"data":{"serviceList":{"nodes":[]}},"extensions":{"cost":1}})",
      R"({"data":{"serviceList":{"nodes":[]}},"errors":[]})",
  };
  for (const std::string& body : declined) expectAgreement<ListServicesData>(body, false);
}

}  // namespace
}  // namespace orvex::sdk
