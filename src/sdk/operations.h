// The platform's GraphQL operations and the one exchange that sends any of them. Each operation
// is a document, src/sdk/documents/<name>.graphql; the build turns each into an
// OperationDocument k<Name>Operation (its name, text, effect and root field) and lists them all
// in kOperations. A Client method (sdk/operations.cpp) fills the operation's variables and calls
// `send` or `start` with the type the answer's root field decodes into. For the SDK's own files
// and the tests: the client's header does not need it.
#pragma once

#include <initializer_list>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "sdk/codec.h"
#include "sdk/graphql.h"
#include "sdk/pending.h"

namespace orvex::sdk {

struct OperationDocument {
  const char* name;       // the operation's name: the document's file name
  const char* document;   // the text sent, below the file's header lines
  sdk::Effect effect;     // the file's "# effect:" line
  const char* rootField;  // the first field of its selection set: the key its answer's data has
};

#include "sdk/operation_documents.inc"

// kOperations, in file name order (for checks over all of them).
const std::vector<OperationDocument>& operationDocuments();

// An answer's "data": the one field named by the operation's root field, decoded into T. Keys
// beside it are ignored, and a failure's path starts with the root field, as for any record.
template <typename T>
struct OperationData {
  const char* rootField = "";
  T value{};
};

template <typename T>
auto fieldsOf(const OperationData<T>& data) {
  return std::tuple{codec::field(data.rootField, &OperationData<T>::value)};
}

template <typename T>
void to_json(sys::Json& json, const OperationData<T>& data) {
  codec::encodeRecord(json, data, fieldsOf(data));
}
template <typename T>
void from_json(const sys::Json& json, OperationData<T>& data) {
  codec::Decoding unlimited;
  codec::decodeRecord(json, data, fieldsOf(data), unlimited);
}
template <typename T>
void decodeTree(const sys::Json& json, OperationData<T>& data, codec::Decoding& decoding) {
  codec::decodeRecord(json, data, fieldsOf(data), decoding);
}
template <typename T>
bool readJSON(sys::JSONReader& in, OperationData<T>& data) {
  return codec::readRecord(in, data, fieldsOf(data));
}
template <typename T>
void writeJSON(sys::JSONWriter& out, const OperationData<T>& data) {
  codec::writeRecord(out, data, fieldsOf(data));
}

// The data of one operation's answer, ready to be filled: for the tests and fuzz targets that
// decode answers without sending them.
template <typename T, const OperationDocument& operation>
struct DataOf : OperationData<T> {
  DataOf() : OperationData<T>{operation.rootField} {}
};

// The "variables" object, keys in the order given.
inline sys::Json variables(std::initializer_list<std::pair<const char*, sys::Json>> entries) {
  sys::Json out = sys::Json::object();
  for (const auto& [key, value] : entries) out[key] = value;
  return out;
}

// A variable's value: an absent optional as null, a record as its JSON object.
template <typename T>
sys::Json value(const T& argument) {
  return codec::encodeValue(argument);
}

// Sends `operation`; the answer's data under its root field is decoded into T when the answer
// is taken. `vars` is absent for operations without variables, so the body then has no
// "variables" key at all.
template <typename T>
Pending<T> start(const GraphQLClient& gql, const OperationDocument& operation,
                 std::optional<sys::Json> vars = std::nullopt) {
  GraphQLRequest request{operation.document, std::move(vars), operation.name, operation.effect};
  auto pending = std::make_shared<sys::PendingResponse>(gql.start(request));
  return Pending<T>([pending, operation]() -> Result<T> {
    OperationData<T> data{operation.rootField};
    auto status = GraphQLClient::collect(
        *pending, operation.name,
        [&](const sys::Json& json, codec::Decoding& decoding) {
          // what the fast reader left behind, when it declined after the data
          data = OperationData<T>{operation.rootField};
          codec::decodeValue(json, data, decoding);
        },
        [&](sys::JSONReader& in) {
          if (codec::readValue(in, data)) return true;
          // what it read before declining is let go before the tree is built
          data = OperationData<T>{operation.rootField};
          return false;
        });
    if (!status) return fail(status.error());
    return std::move(data.value);
  });
}

// Sends `operation` and waits for its answer.
template <typename T>
Result<T> send(const GraphQLClient& gql, const OperationDocument& operation,
               std::optional<sys::Json> vars = std::nullopt) {
  return start<T>(gql, operation, std::move(vars)).get();
}

// The same for a change whose answer is only checked: success means the exchange raised no
// failure and the answer fit T.
template <typename T>
Status perform(const GraphQLClient& gql, const OperationDocument& operation,
               std::optional<sys::Json> vars) {
  return send<T>(gql, operation, std::move(vars)).map([](T&&) {});
}

}  // namespace orvex::sdk
