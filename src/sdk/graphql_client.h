// The handle that sends GraphQL requests, apart from the request and answer records
// (sdk/graphql.h) so that the client's header needs no JSON library.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "sys/error.h"
#include "sys/http.h"
#include "sys/json_fwd.h"

namespace orvex::sdk {

struct GraphQLRequest;
namespace codec {
struct Decoding;  // sdk/codec.h
}

// Fills the caller's data record from the answer's "data" (null when absent), charging the
// Decoding for what it builds; may throw codec::DecodeError and codec::Exhausted.
using DecodeData = std::function<void(const sys::Json& data, codec::Decoding& decoding)>;
// Reads the caller's data record straight from the text at "data" (codec::readValue).
using ReadData = std::function<bool(sys::JSONReader& data)>;

// What an operation does to the platform, declared beside its document (the "# effect:" line
// of src/sdk/documents/<name>.graphql), never guessed from its text.
enum class Effect {
  Read,    // changes nothing: may go out before the command's checks pass, may be repeated
  Change,  // a mutation: waits for the checks, delivered at most once
  Run,     // runs something (a command in a container): waits, delivered at most once
};

// Sends GraphQL requests to one endpoint through one transport chain. Immutable; safe to use
// from several threads at once.
class GraphQLClient {
 public:
  GraphQLClient(std::string endpoint, sys::TransportPtr transport)
      : endpoint_(std::move(endpoint)), transport_(std::move(transport)) {}

  const std::string& endpoint() const { return endpoint_; }
  const sys::TransportPtr& transport() const { return transport_; }

  // Sends `request` and hands the answer's "data" to `decodeData`. Returns the failure of the
  // exchange, if any; see sdk/graphql.h. A plain answer of data alone is first offered to
  // `readData`, when given, which reads the record straight from the text; when it declines,
  // `decodeData` gets the answer as before and must start from an empty record. Either is
  // held to what an answer of that size may take (answerAllowance).
  Status exchange(const GraphQLRequest& request, const DecodeData& decodeData,
                  const ReadData& readData = {}) const;

  // The same in two halves, so that several requests can be on their way from one thread:
  // `start` hands the request to the transport and returns at once; `collect` waits for its
  // answer and decodes it as `exchange` does. `operation` names the request in failures.
  sys::PendingResponse start(const GraphQLRequest& request) const;
  static Status collect(sys::PendingResponse& pending, std::string_view operation,
                        const DecodeData& decodeData, const ReadData& readData = {});

 private:
  std::string endpoint_;
  sys::TransportPtr transport_;
};

}  // namespace orvex::sdk
