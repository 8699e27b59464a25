// The GraphQL exchange: one POST of {"query", "variables", "operationName"} to the endpoint and
// its answer decoded into an operation's data record, or one of four failures:
//   - a transport failure (its text names the method, the URL and the cause), unchanged;
//   - any status but 200: an HTTPStatusError, "returned error <status>: <response as JSON>";
//   - a 200 body that is not JSON or does not fit the record: "decoding response: <what>";
//   - a 200 answer with errors: one line per error, "<file>[:<line>]: [<path> ]<message>\n".
#pragma once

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

// The two ways of decoding a 200 answer, apart for the tests that hold them to each other.
// readAnswer is the fast path: it accepts only an object whose "errors" and "extensions" are
// absent or null, and hands the reader at "data" (when present) to `readData`; it returns
// false when the text or `readData` declines. decodeAnswer decodes any answer through the
// generic tree and gives the failure of the exchange, if any.
bool readAnswer(std::string_view body, const std::function<bool(sys::JSONReader& data)>& readData);
Status decodeAnswer(std::string text, const std::function<void(const sys::Json& data)>& decodeData);

}  // namespace orvex::sdk
