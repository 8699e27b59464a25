// The GraphQL exchange: one POST of {"query", "variables", "operationName"} to the endpoint and
// its answer decoded into an operation's data record, or one of four failures:
//   - a transport failure (its text names the method, the URL and the cause), unchanged;
//   - any status but 200: an HTTPStatusError, "returned error <status>: <response as JSON>";
//   - a 200 body that is not JSON or does not fit the record: "decoding response: <what>";
//   - a 200 answer with errors: one line per error, "<file>[:<line>]: [<path> ]<message>\n".
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "sdk/graphql_client.h"
#include "sys/error.h"
#include "sys/http.h"
#include "sys/json.h"

namespace orvex::sdk {

// The request body. "variables" is left out entirely when absent. `Effect` is not sent: it
// marks the HTTP request (see sys::HTTPRequest's readOnly and repeatable); a request that does
// not say is taken as a change.
struct GraphQLRequest {
  std::string Query;
  std::optional<sys::Json> Variables;
  std::string OperationName;
  sdk::Effect Effect = sdk::Effect::Change;
};

// The compact JSON body of a request, keys in the order query, variables, operationName, with
// "<", ">" and "&" escaped.
std::string encodeRequest(const GraphQLRequest& request);

struct GraphQLLocation {
  std::int64_t Line = 0;
  std::int64_t Column = 0;
};

// One element of an error's path: a field name or a list index.
using GraphQLPathElement = std::variant<std::string, std::int64_t>;

struct GraphQLError {
  std::string Message;
  std::vector<GraphQLPathElement> Path;
  std::vector<GraphQLLocation> Locations;
  sys::Json Extensions;  // an object, or null when the server sent none
};

struct GraphQLResponse {
  sys::Json Data;        // generic JSON; null when the body had none
  sys::Json Extensions;  // an object, or null
  std::vector<GraphQLError> Errors;
};

// The failure of an answer whose status is not 200. Available from the Error with
// `error.detail<sdk::HTTPStatusError>()`.
struct HTTPStatusError {
  int StatusCode = 0;
  GraphQLResponse Response;

  // "returned error <status>: <response>", the response compact with keys in the order data,
  // extensions, errors (the last two only when non-empty), nested object keys sorted.
  std::string message() const;
};

// "serviceList.nodes[0].name": names joined with dots, indexes in brackets.
std::string pathText(const std::vector<GraphQLPathElement>& path);

// The failure text of a 200 answer with errors: for each error its source (the "file"
// extension, else "input"), ":" and the first location's line when it has one, ": ", the path
// and a space when it has one, the message and a line feed.
std::string errorListText(const std::vector<GraphQLError>& errors);

// What decoding a 200 answer of `bodyBytes` may build: the records, and the generic tree when
// it takes that path, within a fixed multiple of the text plus a little. Real answers take a
// few times their text; one of a million empty records ("{},") would take hundreds of times.
std::size_t answerAllowance(std::size_t bodyBytes);

// The failure of an answer that would take more than `allowance` to hold: "decoding response:
// the <operation> answer (<size>) would take more than <allowance> to hold".
Error answerTooLarge(std::string_view operation, std::size_t bodyBytes, std::size_t allowance);

// The two ways of decoding a 200 answer, apart for the tests that hold them to each other.
// readAnswer is the fast path: it accepts only an object whose "errors" and "extensions" are
// absent or null, and hands the reader at "data" (when present) to `readData`, limited to
// `allowance`; it declines when the text or `readData` does. decodeAnswer decodes any answer
// through the generic tree and gives the failure of the exchange, if any, `operation` naming
// the request when the answer is too large.
enum class AnswerRead { Accepted, Declined, TooLarge };
AnswerRead readAnswer(std::string_view body, std::size_t allowance, const ReadData& readData);
Status decodeAnswer(std::string text, std::string_view operation, std::size_t allowance,
                    const DecodeData& decodeData);

}  // namespace orvex::sdk
