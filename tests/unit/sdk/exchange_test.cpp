// The GraphQL exchange on the wire: request form, headers, and the texts of its four kinds of
// failure.
#include <memory>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "build_settings.h"
#include "sdk/client.h"
#include "sdk/graphql.h"
#include "sdk/records.h"
#include "sys/error.h"
#include "sys/http.h"
#include "unit/sdk/fake_transport.h"

namespace orvex::sdk {
namespace {

using testing::FakeTransport;

// Runs the client against a scripted transport: a test queues an answer or a failure on the fake,
// makes a call, then checks the request the fake recorded or the error the call returned. The
// answer has to be queued before the call that takes it, and recorded requests are read by index
// in the order they were sent. The tests on effects, defaults and key length build their own
// clients around a local fake, and the last one checks the path formatter with no transport at
// all.
constexpr const char* kEndpoint = "http://platform.test/graphql";

// The framework builds a new fixture for each test, so queued answers and recorded requests never
// carry over from one test to another.
struct ExchangeTest : ::testing::Test {
  // Must stay declared before the client: members are initialized in declaration order, and the
  // client's initializer reads this pointer.
  std::shared_ptr<FakeTransport> fake = std::make_shared<FakeTransport>();
  Client client = NewClient({.apiKey = "orx_test_key", .endpoint = kEndpoint, .transport = fake});
};

// The body is compared as one whole string, so the key order, the tabs and newlines inside the
// query and the absence of a "variables" key are all fixed here. Changing the operation's field
// list or its whitespace means changing this text too.
TEST_F(ExchangeTest, OperationWithoutVariablesSendsOnlyQueryAndOperationName) {
  fake->expectData({{"workspaceList", sys::Json::array()}});
  ASSERT_TRUE(client.ListWorkspaces());

  // Asserted rather than expected, because the next line indexes the list and would read past its
  // end if nothing had been sent.
  ASSERT_EQ(fake->requests.size(), 1u);
  const sys::HTTPRequest& request = fake->requests[0];
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.url, kEndpoint);
  EXPECT_EQ(
      request.body,
      R"({"query":"\nquery listWorkspaces {\n\tworkspaceList {\n\t\tid\n\t\tname\n\t\tslug)"
      R"(\n\t\tisDefault\n\t\trole\n\t\tcreatedAt\n\t}\n}\n","operationName":"listWorkspaces"})");
  ASSERT_NE(request.header("Content-Type"), nullptr);
  EXPECT_EQ(*request.header("Content-Type"), "application/json");
  ASSERT_NE(request.header("Authorization"), nullptr);
  EXPECT_EQ(*request.header("Authorization"), "Bearer orx_test_key");
  // The count rules out any header beyond the two checked above.
  EXPECT_EQ(request.headers.size(), 2u);
}

TEST_F(ExchangeTest, BodyIsCompactWithVariablesBetweenQueryAndOperationNameAndHTMLCharsEscaped) {
  fake->expectData({{"workspaceCreate", {{"id", "w1"}}}});
  auto created = client.CreateWorkspace("R&D <core>", "rd", "");
  ASSERT_TRUE(created);
  EXPECT_EQ(created->ID, "w1");

  const std::string& body = fake->requests.at(0).body;
  auto variables = body.find(R"(,"variables":{"name":"R\u0026D \u003ccore\u003e","slug":"rd",)"
                             R"("description":null},"operationName":"createWorkspace"})");
  EXPECT_NE(variables, std::string::npos) << body;
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test.
  EXPECT_EQ(body.rfind(R"({"query":"\nmutation createWorkspace ($name: String!, )", 0), 0u);
}

// The earlier header is set in lower case on purpose: replacing it has to ignore case, or two
// authorization headers would go out. The count of one below is what shows the old one is gone.
TEST_F(ExchangeTest, AuthorizationReplacesAnyEarlierValue) {
  fake->expect(200, R"({"data":null})");
  authTransport auth("orx_live_abc", fake);
  sys::HTTPRequest request;
  request.method = "POST";
  request.url = kEndpoint;
  request.setHeader("authorization", "Basic old");
  ASSERT_TRUE(auth.RoundTrip(request));
  const sys::HTTPRequest& sent = fake->requests.at(0);
  ASSERT_EQ(sent.headers.size(), 1u);
  EXPECT_EQ(sent.headers[0].first, "Authorization");
  EXPECT_EQ(sent.headers[0].second, "Bearer orx_live_abc");
}

// One scripted answer and the failure it must give. The text is the complete message, trailing
// newline included, since it is compared for equality.
struct FailureCase {
  const char* name;
  int status;
  const char* body;
  const char* text;
};

TEST_F(ExchangeTest, FailureTexts) {
  const FailureCase cases[] = {
      {"422 with a JSON body: extensions keys sorted, zero location column left out", 422,
       R"({"errors":[{"message":"Cannot query field \"foo\" on type \"Query\".",)"
       R"("locations":[{"line":3,"column":2}],)"
       R"("extensions":{"code":"GRAPHQL_VALIDATION_FAILED","b":1,"a":{"z":1,"y":2}}}]})",
       R"(returned error 422: {"data":null,"errors":[{"message":"Cannot query field \"foo\" on )"
       R"(type \"Query\".","locations":[{"line":3,"column":2}],"extensions":{"a":{"y":2,"z":1},)"
       R"("b":1,"code":"GRAPHQL_VALIDATION_FAILED"}}]})"},
      {"500 with data, extensions, a path and unknown keys", 500,
       R"({"data":{"zeta":1,"alpha":{"d":1,"c":2}},"extensions":{"trace":"x"},)"
       R"("errors":[{"message":"boom","path":["serviceList","nodes",0],)"
       R"("locations":[{"line":2,"column":0}],"unknown":"dropped"}]})",
       R"(returned error 500: {"data":{"alpha":{"c":2,"d":1},"zeta":1},"extensions":{"trace":"x"},)"
       R"("errors":[{"message":"boom","path":["serviceList","nodes",0],"locations":[{"line":2}]}]})"},
      {"502 with a plain-text body", 502, "<html>Bad Gateway</html>\n",
       R"(returned error 502: {"data":null,"errors":[{"message":"\u003chtml\u003eBad Gateway)"
       R"(\u003c/html\u003e\n"}]})"},
      {"500 whose JSON is not a response", 500, "[1,2]",
       R"(returned error 500: {"data":null,"errors":[{"message":"[1,2]"}]})"},
      {"401 whose JSON object has none of a response's keys keeps the server's words", 401,
       R"({"error":"unauthorized"})",
       R"(returned error 401: {"data":null,"errors":[{"message":"{\"error\":\"unauthorized\"}"}]})"},
      {"201 is a failure like any other status", 201, R"({"data":{"workspaceList":[]}})",
       R"(returned error 201: {"data":{"workspaceList":[]}})"},
      {"200 with one error and a path", 200,
       R"({"data":{"workspaceList":null},"errors":[{"message":"workspace not found",)"
       R"("path":["workspaceList"]}]})",
       "input: workspaceList workspace not found\n"},
      {"200 with two errors", 200,
       R"({"errors":[{"message":"first","locations":[{"line":4,"column":9},{"line":7}],)"
       R"("path":["serviceList","nodes",1,"name"],"extensions":{"file":"schema.graphql"}},)"
       R"({"message":"second","extensions":{"file":""}}]})",
       "schema.graphql:4: serviceList.nodes[1].name first\ninput: second\n"},
      {"200 whose value does not fit the record", 200,
       R"({"data":{"workspaceList":[{"id":"w1"},{"id":"w2","isDefault":"yes"}]}})",
       "decoding response: data.workspaceList[1].isDefault: expected boolean, got text"},
      {"200 whose data is not an object", 200, R"({"data":[]})",
       "decoding response: data: expected object, got list"},
      {"200 whose errors are malformed", 200, R"({"errors":{"message":"x"}})",
       "decoding response: errors: expected list, got object"},
  };
  // A text that differs is reported and the loop goes on, but a call that unexpectedly succeeds
  // ends the whole test, as there would be no error to read.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fake->expect(c.status, c.body);
    auto result = client.ListWorkspaces();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message(), c.text);
  }
}

TEST_F(ExchangeTest, BodyThatIsNotJSONGivesTheParserDescription) {
  // An empty body, a truncated object and a text that is no JSON at all. Only the start of the
  // message is checked, up to the column number, which varies with the body.
  for (const char* body : {"", "{\"data\": {", "<html></html>"}) {
    SCOPED_TRACE(body);
    fake->expect(200, body);
    auto result = client.ListWorkspaces();
    ASSERT_FALSE(result);
    const std::string& text = result.error().message();
    EXPECT_EQ(text.rfind("decoding response: parse error at line 1, column ", 0), 0u) << text;
  }
}

// An answer nested tens of thousands of levels deep, wherever the nesting sits, is refused
// while it is parsed instead of overflowing the stack; so is anything after the value.
TEST_F(ExchangeTest, DeeplyNestedOrTrailingBytesAreDecodingFailures) {
  // Gives `depth` opening brackets and as many closing ones: nested(2) is "[[]]".
  auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  const std::string deep = nested(48000);
  struct Case {
    const char* label;
    int status;
    std::string body;
    std::string text;  // expected start of the failure text
  };
  // The 500 case expects the status failure, not the nesting one: a body that cannot be decoded
  // does not hide the status. In the last case the text before the NUL is 29 bytes long, hence
  // offset 29; the body is a std::string because a C string would end at that NUL and lose the
  // junk.
  const Case cases[] = {
      {"in data", 200, R"({"data":{"workspaceList":)" + deep + "}}",
       "decoding response: JSON nested deeper than 256 levels"},
      {"in an error's extensions", 200,
       R"({"errors":[{"message":"x","extensions":{"a":)" + deep + "}}]}",
       "decoding response: JSON nested deeper than 256 levels"},
      {"under a key no record reads", 200, R"({"data":{"workspaceList":[]},"zzz":)" + deep + "}",
       "decoding response: JSON nested deeper than 256 levels"},
      {"in a non-200 body", 500, R"({"errors":)" + deep + "}", "returned error 500: "},
      {"NUL and junk after the value", 200,
       std::string(R"({"data":{"workspaceList":[]}})") + '\0' + "junk",
       "decoding response: invalid JSON: NUL byte at offset 29"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    fake->expect(c.status, c.body);
    auto result = client.ListWorkspaces();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message().substr(0, c.text.size()), c.text);
  }
  // Nesting a real answer could have stays fine.
  fake->expect(200, R"({"data":{"workspaceList":[]},"extensions":{"x":)" + nested(200) + "}}");
  // The root object, the extensions object and 200 lists make 202 levels, under the limit of 256.
  EXPECT_TRUE(client.ListWorkspaces());
}

// A failed answer's body is decoded within the same allowance as a 200 one; past it, it is
// the text of the one error.
TEST_F(ExchangeTest, AStatusBodyTooLargeToHoldIsKeptAsText) {
  // Builds 1,000,001 empty errors in about 3 MB of text. Each takes three bytes with its comma but
  // needs a whole error record once decoded, which is what exceeds the allowance.
  std::string body = R"({"errors":[{})";
  for (int i = 0; i < 1'000'000; ++i) body += ",{}";
  body += "]}";
  fake->expect(500, body);
  auto result = client.ListWorkspaces();
  ASSERT_FALSE(result);
  const auto* status = result.error().detail<HTTPStatusError>();
  ASSERT_NE(status, nullptr);
  // One error instead of a million shows that the body was kept as text; comparing the message
  // with the whole body shows that nothing was cut off.
  ASSERT_EQ(status->Response.Errors.size(), 1u);
  EXPECT_EQ(status->Response.Errors[0].Message, body);
}

// Compared for equality, so a prefix such as "decoding response: " added on the way up would fail
// here.
TEST_F(ExchangeTest, TransportFailureIsReturnedUnchanged) {
  const std::string text = R"(Post "http://platform.test/graphql": Could not resolve host: x)";
  fake->expectFailure(text);
  auto result = client.ListWorkspaces();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message(), text);
}

// The status and the decoded errors are read from the detail attached to the error, so a caller
// need not parse them out of the message.
TEST_F(ExchangeTest, StatusErrorKeepsStatusAndResponseForInspection) {
  fake->expect(422, R"({"errors":[{"message":"bad","extensions":{"code":"X"}}]})");
  auto result = client.ListWorkspaces();
  ASSERT_FALSE(result);
  const auto* status = result.error().detail<HTTPStatusError>();
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(status->StatusCode, 422);
  ASSERT_EQ(status->Response.Errors.size(), 1u);
  EXPECT_EQ(status->Response.Errors[0].Extensions["code"], "X");

  // An error wrapped further up still carries it.
  Error wrapped = result.error().wrap("listing workspaces");
  ASSERT_NE(wrapped.detail<HTTPStatusError>(), nullptr);
}

// The text of a 200 answer's errors leaves out their codes: a refused key is marked on the error.
TEST_F(ExchangeTest, AnAnswerRefusingTheKeyIsMarkedSo) {
  struct Case {
    const char* body;
    bool refused;
  };
  // The mark depends on an error's extensions code: it counts on the second of two errors as well
  // as on the first, while another code, or the same word used as a message, does not.
  for (
      const Case& c : {
          Case{
              R"({"data":null,"errors":[{"message":"expired","extensions":{"code":"UNAUTHENTICATED"}}]})",
              true},
          Case{
              R"({"data":null,"errors":[{"message":"a"},{"message":"b","extensions":{"code":"UNAUTHENTICATED"}}]})",
              true},
          Case{R"({"data":null,"errors":[{"message":"no","extensions":{"code":"FORBIDDEN"}}]})",
               false},
          Case{R"({"data":null,"errors":[{"message":"UNAUTHENTICATED"}]})", false},
      }) {
    fake->expect(200, c.body);
    auto result = client.ListWorkspaces();
    ASSERT_FALSE(result) << c.body;
    EXPECT_EQ(result.error().detail<CredentialsRefused>() != nullptr, c.refused) << c.body;
    // Both sides are booleans: the word may show in the failure text only where the body has it as
    // a message, as in the last case. In the first, the text carries "expired" and not the code.
    EXPECT_EQ(result.error().message().find("UNAUTHENTICATED") != std::string::npos,
              std::string(c.body).find("\"message\":\"UNAUTHENTICATED") != std::string::npos);
  }
}

// An empty list counts as no errors. The record here has only a slug, so the other fields may be
// missing without failing the decoding.
TEST_F(ExchangeTest, EmptyErrorListSucceeds) {
  fake->expect(200, R"({"data":{"workspaceList":[{"slug":"team"}]},"errors":[]})");
  auto result = client.ListWorkspaces();
  ASSERT_TRUE(result) << result.error().message();
  ASSERT_EQ(result->size(), 1u);
  EXPECT_EQ(result->at(0).Slug, "team");
}

// The answer is wrong in two ways at once, and only the decoding failure is reported; the error
// "x" does not appear in the text.
TEST_F(ExchangeTest, DecodeErrorComesBeforeGraphQLErrors) {
  fake->expect(200, R"({"data":{"workspaceList":7},"errors":[{"message":"x"}]})");
  auto result = client.ListWorkspaces();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message(),
            "decoding response: data.workspaceList: expected list, got integer");
}

// Only a read may go out early or be sent twice; the transport keeps the rest to one delivery.
// What the document's text says plays no part: a query that runs a command is no read, and a
// request that does not say what it does counts as a change.
TEST(ExchangeEffectTest, TheDeclaredEffectMarksTheRequest) {
  // The first and last cases have the same query text and differ only in the declared effect, so
  // the text cannot be what decides. Leaving the effect out gives an unmarked request.
  const struct {
    GraphQLRequest request;
    bool marked;
  } cases[] = {
      {{"query listWorkspaces { workspaceList { id } }", std::nullopt, "op", Effect::Read}, true},
      {{"query execService { serviceExec { exitCode } }", std::nullopt, "op", Effect::Run}, false},
      {{"mutation m { projectCreate { id } }", std::nullopt, "op", Effect::Change}, false},
      {{"query listWorkspaces { workspaceList { id } }", std::nullopt, "op"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request.Query);
    auto fake = std::make_shared<FakeTransport>();
    fake->expectData(nullptr);
    GraphQLClient gql(kEndpoint, fake);
    // The decoder does nothing because only the request that was sent matters here.
    ASSERT_TRUE(gql.exchange(c.request, [](const sys::Json&, codec::Decoding&) {}));
    ASSERT_EQ(fake->requests.size(), 1u);
    EXPECT_EQ(fake->requests[0].readOnly, c.marked);
    EXPECT_EQ(fake->requests[0].repeatable, c.marked);
  }
}

TEST(NewClientTest, DefaultsAndRequiredKey) {
  auto fake = std::make_shared<FakeTransport>();
  Client client = NewClient({.apiKey = "k", .transport = fake});
  EXPECT_EQ(client.gql().endpoint(), settings::kDefaultAPIURL);
  EXPECT_EQ(client.ExecBaseURL(), settings::kDefaultExecURL);
  EXPECT_EQ(
      NewClient({.apiKey = "k", .execURL = "wss://exec.test", .transport = fake}).ExecBaseURL(),
      "wss://exec.test");

  try {
    NewClient({.endpoint = kEndpoint, .transport = fake});
    // Without this line the test would pass silently if no exception were thrown.
    ADD_FAILURE() << "an empty key was accepted";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "orvex: APIKey is required");
  }
}

// sizeof counts the literal's terminating NUL, hence the 1 taken off: the fixed part is 24 bytes,
// and the longest key is the header limit less 24.
TEST(NewClientTest, AKeyTooLongForTheHeadersFailsAsTheKeyBeforeAnyRequest) {
  // "Authorization: Bearer KEY\r\n" may take all the room the transport allows headers.
  const std::size_t longest =
      sys::kMaxRequestHeaderBytes - (sizeof("Authorization: Bearer \r\n") - 1);
  auto fake = std::make_shared<FakeTransport>();
  // One byte over the limit. Building the client still succeeds; the failure comes from the calls
  // made on it.
  Client tooLong = NewClient({.apiKey = std::string(longest + 1, 'k'), .transport = fake});
  auto listed = tooLong.ListWorkspaces();
  ASSERT_FALSE(listed);
  EXPECT_EQ(listed.error().message(),
            "the API key is too long to send (" + std::to_string(longest + 1) + " bytes)");
  EXPECT_NE(listed.error().detail<LocalFailure>(), nullptr);
  EXPECT_FALSE(tooLong.StartListWorkspaces().get());  // the same on the concurrent path
  // No answer was queued and no request recorded, so both calls failed before reaching the
  // transport.
  EXPECT_TRUE(fake->requests.empty());

  fake->expectData({{"workspaceList", sys::Json::array()}});
  // A key of exactly the longest length is accepted, so the limit is inclusive. The count of one
  // below covers this call alone, as the refused ones left nothing on the same fake.
  EXPECT_TRUE(NewClient({.apiKey = std::string(longest, 'k'), .transport = fake}).ListWorkspaces());
  EXPECT_EQ(fake->requests.size(), 1u);
}

TEST(PathTextTest, NamesJoinedWithDotsIndexesInBrackets) {
  EXPECT_EQ(pathText({"a"}), "a");
  // A name gets a dot before it unless it comes first, and an index never does: "a", then "[0]",
  // then ".b", then "[12]". A path that starts with an index therefore has no leading dot, and an
  // empty path gives empty text.
  EXPECT_EQ(pathText({"a", std::int64_t{0}, "b", std::int64_t{12}}), "a[0].b[12]");
  EXPECT_EQ(pathText({std::int64_t{3}, "name"}), "[3].name");
  EXPECT_EQ(pathText({}), "");
}

}  // namespace
}  // namespace orvex::sdk
