#include "sdk/graphql.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "sdk/codec.h"
#include "sys/json_reader.h"

namespace orvex::sdk {
namespace {

// Copies a JSON value with the keys of every object in sorted order, the order in which the
// platform's generic values (data, extensions) are written back. Plain nlohmann::json objects
// are maps, so the round trip through one sorts them at every depth.
sys::Json sortedKeys(const sys::Json& value) {
  return sys::Json(nlohmann::json(value));
}

bool isEmptyObject(const sys::Json& value) {
  return value.is_null() || value.empty();
}

// The JSON library's messages start with a bracketed error identifier; users get the rest.
std::string parseErrorText(const std::exception& e) {
  std::string text = e.what();
  if (!text.empty() && text[0] == '[') {
    auto end = text.find("] ");
    if (end != std::string::npos) text.erase(0, end + 2);
  }
  return text;
}

// Throws the decoding error of `value`, found under `key`, for not being of the `expected` kind.
[[noreturn]] void mismatchAt(const char* key, const sys::Json& value, const char* expected) {
  try {
    codec::mismatch(value, expected);
  } catch (codec::DecodeError& e) {
    e.prependKey(key);
    throw;
  }
}

// Generic objects ("extensions") must be objects when present.
void decodeObject(const sys::Json& parent, const char* key, sys::Json& out) {
  auto it = parent.find(key);
  if (it == parent.end() || it->is_null()) return;
  if (!it->is_object()) mismatchAt(key, *it, "object");
  out = *it;
}

GraphQLError decodeError(const sys::Json& json) {
  GraphQLError error;
  if (json.is_null()) return error;
  if (!json.is_object()) codec::mismatch(json, "object");
  try {
    if (auto it = json.find("message"); it != json.end()) codec::decodeValue(*it, error.Message);
  } catch (codec::DecodeError& e) {
    e.prependKey("message");
    throw;
  }
  if (auto it = json.find("path"); it != json.end() && !it->is_null()) {
    if (!it->is_array()) mismatchAt("path", *it, "list");
    for (std::size_t i = 0; i < it->size(); ++i) {
      const auto& element = (*it)[i];
      if (element.is_string()) {
        error.Path.emplace_back(element.get<std::string>());
      } else if (element.is_number_integer()) {
        error.Path.emplace_back(element.get<std::int64_t>());
      } else {
        codec::DecodeError e(std::string("expected text or integer, got ") +
                             codec::kindOf(element));
        e.prependIndex(i);
        e.prependKey("path");
        throw e;
      }
    }
  }
  if (auto it = json.find("locations"); it != json.end() && !it->is_null()) {
    if (!it->is_array()) mismatchAt("locations", *it, "list");
    for (std::size_t i = 0; i < it->size(); ++i) {
      const auto& element = (*it)[i];
      GraphQLLocation location;
      try {
        if (!element.is_null() && !element.is_object()) codec::mismatch(element, "object");
        if (element.is_object()) {
          if (auto line = element.find("line"); line != element.end()) {
            codec::decodeValue(*line, location.Line);
          }
          if (auto column = element.find("column"); column != element.end()) {
            codec::decodeValue(*column, location.Column);
          }
        }
      } catch (codec::DecodeError& e) {
        e.prependIndex(i);
        e.prependKey("locations");
        throw;
      }
      error.Locations.push_back(location);
    }
  }
  decodeObject(json, "extensions", error.Extensions);
  return error;
}

// Decodes the generic parts of an answer: "extensions" and "errors" (not "data").
void decodeEnvelope(const sys::Json& body, GraphQLResponse& response) {
  if (body.is_null()) return;
  if (!body.is_object()) codec::mismatch(body, "object");
  decodeObject(body, "extensions", response.Extensions);
  auto errors = body.find("errors");
  if (errors == body.end() || errors->is_null()) return;
  if (!errors->is_array()) mismatchAt("errors", *errors, "list");
  for (std::size_t i = 0; i < errors->size(); ++i) {
    try {
      response.Errors.push_back(decodeError((*errors)[i]));
    } catch (codec::DecodeError& e) {
      e.prependIndex(i);
      e.prependKey("errors");
      throw;
    }
  }
}

// The response of a non-200 answer: the body as a GraphQL response when it is one, otherwise a
// response with one error whose message is the whole body. A JSON object with none of the
// response's keys (a proxy's {"error": "..."}) is no GraphQL response: keeping it as one
// would drop the server's words from the failure text.
GraphQLResponse parseStatusBody(const std::string& body) {
  sys::Json json = sys::parseJSON(body);
  if (json.is_object() &&
      (json.contains("data") || json.contains("errors") || json.contains("extensions"))) {
    try {
      GraphQLResponse response;
      decodeEnvelope(json, response);
      if (auto data = json.find("data"); data != json.end()) response.Data = std::move(*data);
      return response;
    } catch (const std::exception&) {
      // Malformed errors or extensions: the whole body below.
    }
  }
  GraphQLResponse fallback;
  GraphQLError error;
  error.Message = body;
  fallback.Errors.push_back(std::move(error));
  return fallback;
}

sys::Json encodeError(const GraphQLError& error) {
  sys::Json out = sys::Json::object();
  out["message"] = error.Message;
  if (!error.Path.empty()) {
    sys::Json path = sys::Json::array();
    for (const auto& element : error.Path) {
      std::visit([&](const auto& value) { path.push_back(value); }, element);
    }
    out["path"] = std::move(path);
  }
  if (!error.Locations.empty()) {
    sys::Json locations = sys::Json::array();
    for (const auto& location : error.Locations) {
      sys::Json entry = sys::Json::object();
      if (location.Line != 0) entry["line"] = location.Line;
      if (location.Column != 0) entry["column"] = location.Column;
      locations.push_back(std::move(entry));
    }
    out["locations"] = std::move(locations);
  }
  if (!isEmptyObject(error.Extensions)) out["extensions"] = sortedKeys(error.Extensions);
  return out;
}

}  // namespace

std::string encodeRequest(const GraphQLRequest& request) {
  sys::Json body = sys::Json::object();
  body["query"] = request.Query;
  if (request.Variables) body["variables"] = *request.Variables;
  body["operationName"] = request.OperationName;
  return sys::encodeJSON(body);
}

std::string HTTPStatusError::message() const {
  sys::Json out = sys::Json::object();
  out["data"] = sortedKeys(Response.Data);
  if (!isEmptyObject(Response.Extensions)) out["extensions"] = sortedKeys(Response.Extensions);
  if (!Response.Errors.empty()) {
    sys::Json errors = sys::Json::array();
    for (const auto& error : Response.Errors) errors.push_back(encodeError(error));
    out["errors"] = std::move(errors);
  }
  return "returned error " + std::to_string(StatusCode) + ": " + sys::encodeJSON(out);
}

std::string pathText(const std::vector<GraphQLPathElement>& path) {
  std::string text;
  for (const auto& element : path) {
    if (const auto* name = std::get_if<std::string>(&element)) {
      if (!text.empty()) text += ".";
      text += *name;
    } else {
      ((text += '[') += std::to_string(std::get<std::int64_t>(element))) += ']';
    }
  }
  return text;
}

std::string errorListText(const std::vector<GraphQLError>& errors) {
  std::string text;
  for (const auto& error : errors) {
    std::string source = "input";
    if (error.Extensions.is_object()) {
      auto file = error.Extensions.find("file");
      if (file != error.Extensions.end() && file->is_string() &&
          !file->get_ref<const std::string&>().empty()) {
        source = file->get<std::string>();
      }
    }
    text += source;
    if (!error.Locations.empty()) text += ":" + std::to_string(error.Locations.front().Line);
    text += ": ";
    if (!error.Path.empty()) text += pathText(error.Path) + " ";
    text += error.Message;
    text += "\n";
  }
  return text;
}

Status GraphQLClient::exchange(const GraphQLRequest& request,
                               const std::function<void(const sys::Json& data)>& decodeData,
                               const std::function<bool(sys::JSONReader& data)>& readData) const {
  sys::PendingResponse pending = start(request);
  return collect(pending, decodeData, readData);
}

sys::PendingResponse GraphQLClient::start(const GraphQLRequest& request) const {
  sys::HTTPRequest http;
  http.method = "POST";
  http.url = endpoint_;
  http.body = encodeRequest(request);
  http.setHeader("Content-Type", "application/json");
  // Only a read may go out before a command's checks, or reach the platform twice.
  http.readOnly = request.Effect == Effect::Read;
  http.repeatable = request.Effect == Effect::Read;

  return transport_->Start(std::move(http));
}

Status GraphQLClient::collect(sys::PendingResponse& pending,
                              const std::function<void(const sys::Json& data)>& decodeData,
                              const std::function<bool(sys::JSONReader& data)>& readData) {
  auto response = pending.wait();
  if (!response) return fail(response.error());

  if (response->status != 200) {
    HTTPStatusError statusError{response->status, parseStatusBody(response->body)};
    std::string text = statusError.message();
    return fail(Error::withDetail(std::move(text), std::move(statusError)));
  }

  if (readData && readAnswer(response->body, readData)) return {};
  // The text is let go once parsed, so the answer is not held twice while records are made.
  return decodeAnswer(std::exchange(response->body, {}), decodeData);
}

bool readAnswer(std::string_view body, const std::function<bool(sys::JSONReader& data)>& readData) {
  sys::JSONReader in(body);
  if (!in.beginObject()) return false;
  bool sawData = false;
  std::string_view key;
  while (in.nextMember(key)) {
    if (key == "data") {
      if (sawData || !readData(in)) return false;
      sawData = true;
    } else if (key == "errors" || key == "extensions") {
      if (in.peek() != sys::JSONReader::Kind::Null || !in.null()) return false;
    } else if (!in.skip()) {
      return false;
    }
  }
  return in.finish();
}

namespace {

// Whether an error of a 200 answer says the API key was refused: its text alone does not show
// the code.
bool refusesCredentials(const std::vector<GraphQLError>& errors) {
  return std::any_of(errors.begin(), errors.end(), [](const GraphQLError& error) {
    if (!error.Extensions.is_object()) return false;
    auto code = error.Extensions.find("code");
    return code != error.Extensions.end() && *code == "UNAUTHENTICATED";
  });
}

}  // namespace

Status decodeAnswer(std::string text,
                    const std::function<void(const sys::Json& data)>& decodeData) {
  Result<sys::Json> parsed = sys::decodeJSON(text);
  std::string().swap(text);
  if (!parsed) return fail("decoding response: " + parsed.error().message());
  GraphQLResponse envelope;
  try {
    sys::Json& body = *parsed;
    decodeEnvelope(body, envelope);
    sys::Json data;
    if (body.is_object()) {
      if (auto it = body.find("data"); it != body.end()) data = std::move(*it);
    }
    try {
      decodeData(data);
    } catch (codec::DecodeError& e) {
      e.prependKey("data");
      throw;
    }
  } catch (const codec::DecodeError& e) {
    return fail(std::string("decoding response: ") + e.what());
  } catch (const std::exception& e) {
    return fail("decoding response: " + parseErrorText(e));
  }
  if (!envelope.Errors.empty()) {
    std::string text = errorListText(envelope.Errors);
    if (refusesCredentials(envelope.Errors)) {
      return fail(Error::withDetail(std::move(text), CredentialsRefused{}));
    }
    return fail(std::move(text));
  }
  return {};
}

}  // namespace orvex::sdk
