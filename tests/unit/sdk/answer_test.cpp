// The two ways of decoding a 200 answer held to each other: the reader straight into the
// records accepts plain answers and gives the records the generic tree gives; everything else
// it leaves to the tree, whose results and failure texts are the exchange's.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "sdk/client.h"
#include "sdk/codec.h"
#include "sdk/graphql.h"
#include "sdk/operations.h"
#include "sdk/records.h"
#include "unit/sdk/fake_transport.h"

namespace orvex::sdk {
namespace {

// The data of operations' answers, as the exchange decodes them.
using ListServicesData = DataOf<ServiceConnection, kListServicesOperation>;
using ListProjectsData = DataOf<ProjectConnection, kListProjectsOperation>;
using ServiceMetricsData = DataOf<ServiceMetrics, kGetServiceMetricsOperation>;

template <typename Data>
void expectAgreement(const std::string& body, bool readerAccepts) {
  SCOPED_TRACE(body);
  Data read, decoded;
  const std::size_t allowance = answerAllowance(body.size());
  bool accepted = readAnswer(body, allowance, [&](sys::JSONReader& in) {
                    return codec::readValue(in, read);
                  }) == AnswerRead::Accepted;
  Status status =
      decodeAnswer(body, "op", allowance, [&](const sys::Json& json, codec::Decoding& decoding) {
        codec::decodeValue(json, decoded, decoding);
      });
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
      // Fields in another order than the record's, or spaced out.
      R"({"data":{"serviceList":{"nodes":[{"updatedAt":"u","x":1,"name":"n","id":"i"}]}}})",
      "{\"data\" :{ \"serviceList\"\t:\n{\"nodes\" : [ { \"id\" : \"i\" , \"projectId\":\"p\" } ] "
      "} } }",
      // A small record first, larger ones after it.
      R"({"data":{"serviceList":{"nodes":[{},)" + kService + "," + kService + "," + kService +
          "]}}}",
  };
  for (const std::string& body : accepted) expectAgreement<ListServicesData>(body, true);
  expectAgreement<ServiceMetricsData>(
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
      // again as the field that would come next
      R"({"data":{"serviceList":{"nodes":[{"projectId":"p","id":"x","projectId":"q"}]}}})",
      R"({"data":{"serviceList":null},"data":{"serviceList":{"nodes":[{"id":"x"}]}}})",
      "{\"data\":{\"serviceList\":{\"nodes\":[{\"name\":\"bad \xFF byte\"}]}}}",
      R"({"data":{"serviceList":{"nodes":[{"name":"lone \ud800"}]}}})",
      R"({"data":null,"errors":[{"message":"boom"}]})",
      R"({"data":{"serviceList":{"nodes":[]}},"extensions":{"cost":1}})",
      R"({"data":{"serviceList":{"nodes":[]}},"errors":[]})",
  };
  for (const std::string& body : declined) expectAgreement<ListServicesData>(body, false);
}

// `count` copies of `item`, joined by commas.
std::string repeated(const std::string& item, std::size_t count) {
  std::string out;
  out.reserve((item.size() + 1) * count);
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) out += ',';
    out += item;
  }
  return out;
}

// Decodes `body` as the answer to listServices, the way the client does.
Result<std::vector<Service>> listServicesAnswer(const std::string& body) {
  auto fake = std::make_shared<testing::FakeTransport>();
  fake->expect(200, body);
  return NewClient({.apiKey = "k", .endpoint = "http://platform.test/graphql", .transport = fake})
      .ListServices("", "");
}

// Shapes whose records or tree take many times their text, of 1 to 3 MB, against an allowance
// of 16 times that plus 8 MiB: on either path each fails with the one line, before building
// what it would take.
TEST(AnswerMemory, AnAnswerThatWouldTakeFarMoreThanItsTextFailsInOneLine) {
  EXPECT_EQ(answerTooLarge("listServices", 3'000'036, answerAllowance(3'000'036)).message(),
            "decoding response: the listServices answer (3.0 MB) would take more than 56.4 MB "
            "to hold");
  const std::size_t n = 330'000;
  const std::string empties = repeated("{}", n);
  const struct {
    const char* label;
    std::string body;
  } cases[] = {
      {"empty records", R"({"data":{"serviceList":{"nodes":[)" + empties + "]}}}"},
      {"empty records after something else",
       R"({"data":{"serviceList":{"nodes":[null,)" + empties + "]}}}"},
      {"empty records of each record", R"({"data":{"serviceList":{"nodes":[{"ports":[)" +
                                           repeated("{}", n / 2) + R"(]},{"envVars":[)" +
                                           repeated("{}", n / 2) + "]}]}}}"},
      {"empty records with extensions",
       R"({"extensions":{},"data":{"serviceList":{"nodes":[)" + empties + "]}}}"},
      {"empty errors", R"({"errors":[)" + empties + "]}"},
      {"an error's long path",
       R"({"errors":[{"message":"m","path":[)" + repeated("0", 3 * n / 2) + "]}]}"},
      {"nested lists under a key no record names, with an error",
       R"({"errors":[{"message":"m"}],"x":[)" + repeated("[]", n) + "]}"},
      {"short strings under a key no record names, with an error",
       R"({"errors":[{"message":"m"}],"x":[)" + repeated(R"("")", 3 * n) + "]}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    auto result = listServicesAnswer(c.body);
    ASSERT_FALSE(result);
    EXPECT_EQ(
        result.error().message(),
        answerTooLarge("listServices", c.body.size(), answerAllowance(c.body.size())).message());
  }
}

// The fast reader charges a list's room as it grows, and a text's characters beyond what the
// text itself holds.
TEST(AnswerMemory, TheReaderChargesRoomAndTextsAsItBuildsThem) {
  const struct {
    const char* text;
    std::size_t fits, exhausts;
  } cases[] = {
      {R"(["a","b","c","d","e"])", 8 * sizeof(std::string), 8 * sizeof(std::string) - 1},
      {R"(["a","b","c","d"])", 4 * sizeof(std::string), 4 * sizeof(std::string) - 1},
      // 34 characters, 35 bytes with the terminating NUL.
      {R"(["a long text, past what fits inline"])", 4 * sizeof(std::string) + 35,
       4 * sizeof(std::string) + 34},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    for (std::size_t limit : {c.fits, c.exhausts}) {
      sys::JSONReader in(c.text);
      in.limitMemory(limit);
      std::vector<std::string> texts;
      EXPECT_EQ(codec::readValue(in, texts), limit == c.fits);
      EXPECT_EQ(in.exhausted(), limit != c.fits);
    }
  }
  // Records take room one at a time while nothing tells how many more there are: here, in a
  // record of a list that ends with it.
  const std::size_t fits = sizeof(Service) + sizeof(ServicePort);
  for (std::size_t limit : {fits, fits - 1}) {
    sys::JSONReader in(R"([{"ports":[{"name":"a"}]}])");
    in.limitMemory(limit);
    std::vector<Service> services;
    EXPECT_EQ(codec::readValue(in, services), limit == fits);
    EXPECT_EQ(in.exhausted(), limit != fits);
  }
}

// A list of records takes room for as many as the text left would hold were they all the size
// of its first; that guess must neither take the room its records need after it nor go past
// what the allowance holds, so answers the tree takes are not refused as too large.
TEST(AnswerMemory, TheRoomGuessedForAListLeavesTheRestItsShare) {
  const std::string text(2'000'000, 'x');
  const std::string services = repeated(kService, 2'000);
  const std::string bodies[] = {
      // The rest of the text is no part of the list.
      R"({"data":{"serviceList":{"nodes":[{}]}},"x":")" + text + R"("})",
      R"({"data":{"serviceList":{"nodes":[{}]}},"x":[)" + repeated("{}", 500'000) + "]}",
      // The first record is much smaller than the others, which hold long texts.
      R"({"data":{"serviceList":{"nodes":[{},{"name":")" + text + R"("},{"id":")" + text +
          R"("}]}}})",
      // Lists of records inside the records of a list.
      R"({"data":{"serviceList":{"nodes":[)" + services + "]}}}",
  };
  for (const std::string& body : bodies) {
    SCOPED_TRACE(body.substr(0, 80));
    ListServicesData read;
    EXPECT_EQ(readAnswer(body, answerAllowance(body.size()),
                         [&](sys::JSONReader& in) { return codec::readValue(in, read); }),
              AnswerRead::Accepted);
  }
}

// A record's text is charged only for what it takes on the heap: nothing up to the inline
// capacity, its characters and NUL past it; the same on the reader and on the tree, whether or
// not the text has escapes to undo.
TEST(AnswerMemory, RecordTextsAreChargedOnlyForTheirHeapBytes) {
  constexpr std::size_t kInline = sys::InlineString::kInlineCapacity;
  const std::string full(kInline, 'x');
  const struct {
    std::string json;
    std::size_t heap;  // what the decoded text allocates
  } cases[] = {
      {R"("2025-01-06T09:00:00Z")", 0},         {'"' + full + '"', 0},
      {R"("\u0041)" + full.substr(1) + '"', 0}, {'"' + full + "y\"", kInline + 2},
      {R"("\u0041)" + full + '"', kInline + 2}, {'"' + std::string(500, 'z') + '"', 501},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    const sys::Json json = *sys::decodeJSON(c.json);
    const std::string expected = json.get<std::string>();
    for (std::size_t limit : {c.heap, c.heap - 1}) {
      if (limit == SIZE_MAX) continue;  // nothing to charge: no limit below it
      const bool fits = limit == c.heap;
      SCOPED_TRACE(limit);
      sys::JSONReader in(c.json);
      in.limitMemory(limit);
      sys::InlineString read;
      EXPECT_EQ(codec::readValue(in, read), fits);
      EXPECT_EQ(in.exhausted(), !fits);
      if (fits) {
        EXPECT_EQ(read, expected);
      }

      codec::Decoding decoding{limit};
      sys::InlineString decoded;
      if (fits) {
        codec::decodeValue(json, decoded, decoding);
        EXPECT_EQ(decoded, expected);
        EXPECT_EQ(decoding.allowance, 0u);
      } else {
        EXPECT_THROW(codec::decodeValue(json, decoded, decoding), codec::Exhausted);
      }
    }
  }
}

// Large answers of real records stay well within the allowance, on either path.
TEST(AnswerMemory, RealLargeAnswersFit) {
  std::string projects;
  for (int i = 0; i < 100'000; ++i) {
    if (i > 0) projects += ',';
    projects += R"({"id":"prj_)" + std::to_string(10'000'000 + i) + R"(","name":"Project )" +
                std::to_string(i) + R"(","slug":"project-)" + std::to_string(i) + R"("})";
  }
  const std::string services = repeated(kService, 10'000);
  for (const std::string extensions : {"", R"("extensions":{"cost":1},)"}) {
    SCOPED_TRACE(extensions);
    const std::string projectAnswer =
        "{" + extensions + R"("data":{"projectList":{"nodes":[)" + projects + "]}}}";
    ListProjectsData read;
    const std::size_t allowance = answerAllowance(projectAnswer.size());
    if (extensions.empty()) {
      EXPECT_EQ(readAnswer(projectAnswer, allowance,
                           [&](sys::JSONReader& in) { return codec::readValue(in, read); }),
                AnswerRead::Accepted);
      EXPECT_EQ(read.value.Nodes.size(), 100'000u);
    }
    ListProjectsData decoded;
    Status status = decodeAnswer(projectAnswer, "listProjects", allowance,
                                 [&](const sys::Json& json, codec::Decoding& decoding) {
                                   codec::decodeValue(json, decoded, decoding);
                                 });
    ASSERT_TRUE(status) << status.error().message();
    EXPECT_EQ(decoded.value.Nodes.size(), 100'000u);

    auto listed = listServicesAnswer("{" + extensions + R"("data":{"serviceList":{"nodes":[)" +
                                     services + "]}}}");
    ASSERT_TRUE(listed) << listed.error().message();
    EXPECT_EQ(listed->size(), 10'000u);
  }
}

const std::string kHuge(10'000, '9');

// Whatever a key no record names holds is passed over, on either path: numbers too large for
// a double, nesting up to the limit.
TEST(ReadAnswer, IgnoresAnyValueUnderAKeyNoRecordNames) {
  const std::string deep = std::string(250, '[') + std::string(250, ']');
  const std::string plain[] = {
      R"({"data":{"serviceList":{"nodes":[]}},"x":)" + kHuge + "}",
      R"({"data":{"serviceList":{"total":-1e999,"nodes":[{"name":"a","x":)" + kHuge +
          R"(,"y":[1e400,{"z":-)" + kHuge + "}]}]}}}",
      R"({"data":{"serviceList":{"nodes":[{"name":"a","x":)" + deep + "}]}}}",
  };
  for (const std::string& body : plain) expectAgreement<ListServicesData>(body, true);
  // Through the tree: repairs, extensions, a key given twice.
  const std::string tree[] = {
      R"({"extensions":{"a":1},"data":{"serviceList":{"nodes":[{"name":"a","x":)" + kHuge + "}]}}}",
      std::string(R"({"data":{"serviceList":{"nodes":[{"name":"bad )") + "\xFF" +
          R"(","x":1e999}]}},"y":)" + kHuge + "}",
      R"({"data":{"serviceList":{"nodes":[{"name":"a","name":"b","x":[)" + deep + "," + kHuge +
          "]" + "}]}}}",
  };
  for (const std::string& body : tree) {
    SCOPED_TRACE(body.substr(0, 80));
    ListServicesData decoded;
    Status status = decodeAnswer(body, "op", answerAllowance(body.size()),
                                 [&](const sys::Json& json, codec::Decoding& decoding) {
                                   codec::decodeValue(json, decoded, decoding);
                                 });
    ASSERT_TRUE(status) << status.error().message();
    ASSERT_EQ(decoded.value.Nodes.size(), 1u);
    EXPECT_NE(decoded.value.Nodes[0].Name, "");
  }
  // An error's keys alike: the failure is the error's own text.
  auto result =
      listServicesAnswer(R"({"data":null,"errors":[{"message":"partial","x":)" + kHuge + "}]}");
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message(), "input: partial\n");
}

// A number too large for a double where a record reads one stays a decoding failure, in one
// short line; so does any failure that quotes a long piece of the answer.
TEST(ReadAnswer, AHugeNumberARecordReadsFailsInOneShortLine) {
  const struct {
    std::string body;
    std::string text;
  } cases[] = {
      {R"({"data":{"serviceList":{"nodes":[{"teardownOverlapSeconds":)" + kHuge + "}]}}}",
       "decoding response: data.serviceList.nodes[0].teardownOverlapSeconds: number overflow "
       "parsing '999999999999999999999999…' (10000 characters)"},
      {R"({"data":{"serviceList":{"nodes":[{"name":-1e400}]}}})",
       "decoding response: data.serviceList.nodes[0].name: expected text, got number"},
      {R"({"extensions":{"cost":[1e999]},"data":null})",
       "decoding response: extensions: number overflow parsing '1e999'"},
      {R"({"data":{"serviceList":{"nodes":[{"ports":[{"port":)" + kHuge + "}]}]}}}",
       "decoding response: data.serviceList.nodes[0].ports[0].port: expected text, got number"},
  };
  for (const auto& c : cases) {
    auto result = listServicesAnswer(c.body);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message(), c.text);
  }
  ServiceMetricsData metrics;
  Status status =
      decodeAnswer(R"({"data":{"serviceMetrics":{"cpuUsage":{"dataPoints":[{"value":1e999}]}}}})",
                   "op", 1 << 20, [&](const sys::Json& json, codec::Decoding& decoding) {
                     codec::decodeValue(json, metrics, decoding);
                   });
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().message(),
            "decoding response: data.serviceMetrics.cpuUsage.dataPoints[0].value: number "
            "overflow parsing '1e999'");

  // The parser's own words, when the text is no JSON, quote the start of what it last read.
  for (const std::string& body :
       {R"({"data":")" + std::string(10'000, 'a'), R"({"data":)" + kHuge + ",}"}) {
    auto broken = listServicesAnswer(body);
    ASSERT_FALSE(broken);
    const std::string& text = broken.error().message();
    EXPECT_LT(text.size(), 200u) << text;
    EXPECT_EQ(text.rfind("decoding response: ", 0), 0u) << text;
    EXPECT_EQ(text.find('\n'), std::string::npos);
  }
}

}  // namespace
}  // namespace orvex::sdk
