#include "sdk/graphql.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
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

// A generic value holds its numbers as they came: one too large for a double fails it, as
// the parser would have.
void checkHugeWithin(const sys::Json& value, const codec::Decoding& decoding) {
  if (value.is_structured()) {
    for (const auto& item : value) checkHugeWithin(item, decoding);
  } else {
    decoding.checkHuge(value);
  }
}

// Generic objects ("extensions") must be objects when present; they are moved out of the tree,
// which is not read again.
void decodeObject(sys::Json& parent, const char* key, sys::Json& out,
                  const codec::Decoding& decoding) {
  auto it = parent.find(key);
  if (it == parent.end() || it->is_null()) return;
  if (!it->is_object()) mismatchAt(key, *it, "object");
  if (decoding.hugeNumbers != nullptr) {
    try {
      checkHugeWithin(*it, decoding);
    } catch (codec::DecodeError& e) {
      e.prependKey(key);
      throw;
    }
  }
  out = std::move(*it);
}

GraphQLError decodeError(sys::Json& json, codec::Decoding& decoding) {
  GraphQLError error;
  if (json.is_null()) return error;
  if (!json.is_object()) codec::mismatch(json, "object");
  try {
    if (auto it = json.find("message"); it != json.end()) {
      codec::decodeValue(*it, error.Message, decoding);
    }
  } catch (codec::DecodeError& e) {
    e.prependKey("message");
    throw;
  }
  if (auto it = json.find("path"); it != json.end() && !it->is_null()) {
    if (!it->is_array()) mismatchAt("path", *it, "list");
    decoding.charge(it->size() * sizeof(GraphQLPathElement));
    error.Path.reserve(it->size());
    for (std::size_t i = 0; i < it->size(); ++i) {
      const auto& element = (*it)[i];
      if (element.is_string()) {
        decoding.charge(
            codec::textBytes<std::string>(element.get_ref<const std::string&>().size()));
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
    decoding.charge(it->size() * sizeof(GraphQLLocation));
    error.Locations.reserve(it->size());
    for (std::size_t i = 0; i < it->size(); ++i) {
      const auto& element = (*it)[i];
      GraphQLLocation location;
      try {
        if (!element.is_null() && !element.is_object()) codec::mismatch(element, "object");
        if (element.is_object()) {
          if (auto line = element.find("line"); line != element.end()) {
            codec::decodeValue(*line, location.Line, decoding);
          }
          if (auto column = element.find("column"); column != element.end()) {
            codec::decodeValue(*column, location.Column, decoding);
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
  decodeObject(json, "extensions", error.Extensions, decoding);
  return error;
}

// Decodes the generic parts of an answer: "extensions" and "errors" (not "data").
void decodeEnvelope(sys::Json& body, GraphQLResponse& response, codec::Decoding& decoding) {
  if (body.is_null()) return;
  if (!body.is_object()) codec::mismatch(body, "object");
  decodeObject(body, "extensions", response.Extensions, decoding);
  auto errors = body.find("errors");
  if (errors == body.end() || errors->is_null()) return;
  if (!errors->is_array()) mismatchAt("errors", *errors, "list");
  decoding.charge(errors->size() * sizeof(GraphQLError));
  response.Errors.reserve(errors->size());
  for (std::size_t i = 0; i < errors->size(); ++i) {
    try {
      response.Errors.push_back(decodeError((*errors)[i], decoding));
    } catch (codec::DecodeError& e) {
      e.prependIndex(i);
      e.prependKey("errors");
      throw;
    }
  }
}

// About the most memory the generic tree of `text` takes, from a count of what it holds: each
// object member a key and a value side by side and each list element a value, in room grown by
// doubling; each container and each text value a block of its own on the heap; and the text's
// characters.
std::size_t treeBytes(std::string_view text) {
  constexpr std::size_t kMember = 2 * (sizeof(std::string) + sizeof(sys::Json));
  constexpr std::size_t kElement = 2 * sizeof(sys::Json);
  constexpr std::size_t kBlock = 32;  // a container's 24 bytes, or a text's 32, as allocated
  const sys::JSONCensus found = sys::census(text);
  const std::size_t values = found.containers + found.separators + 1;
  const std::size_t elements = values > found.members ? values - found.members : 0;
  const std::size_t texts = found.strings > found.members ? found.strings - found.members : 0;
  return kMember * found.members + kElement * elements + kBlock * (found.containers + texts) +
         text.size();
}

// The response of a non-200 answer: the body as a GraphQL response when it is one, otherwise a
// response with one error whose message is the whole body. A JSON object with none of the
// response's keys (a proxy's {"error": "..."}) is no GraphQL response: keeping it as one
// would drop the server's words from the failure text. Nor is one that would take more to hold
// than a 200 answer of its size may.
GraphQLResponse parseStatusBody(const std::string& body) {
  codec::Decoding decoding{answerAllowance(body.size())};
  try {
    decoding.charge(treeBytes(body));
    sys::Json json = sys::parseJSON(body);
    if (json.is_object() &&
        (json.contains("data") || json.contains("errors") || json.contains("extensions"))) {
      GraphQLResponse response;
      decodeEnvelope(json, response, decoding);
      if (auto data = json.find("data"); data != json.end()) response.Data = std::move(*data);
      return response;
    }
  } catch (const std::exception&) {
    // Malformed errors or extensions, or a body that would take more than an answer of its
    // size may: the whole body below.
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

Status GraphQLClient::exchange(const GraphQLRequest& request, const DecodeData& decodeData,
                               const ReadData& readData) const {
  sys::PendingResponse pending = start(request);
  return collect(pending, request.OperationName, decodeData, readData);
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

Status GraphQLClient::collect(sys::PendingResponse& pending, std::string_view operation,
                              const DecodeData& decodeData, const ReadData& readData) {
  auto response = pending.wait();
  if (!response) return fail(response.error());

  if (response->status != 200) {
    HTTPStatusError statusError{response->status, parseStatusBody(response->body)};
    std::string text = statusError.message();
    return fail(Error::withDetail(std::move(text), std::move(statusError)));
  }

  const std::size_t allowance = answerAllowance(response->body.size());
  if (readData) {
    switch (readAnswer(response->body, allowance, readData)) {
      case AnswerRead::Accepted:
        return {};
      case AnswerRead::TooLarge:
        return fail(answerTooLarge(operation, response->body.size(), allowance));
      case AnswerRead::Declined:
        break;
    }
  }
  // The text is let go once parsed, so the answer is not held twice while records are made.
  return decodeAnswer(std::exchange(response->body, {}), operation, allowance, decodeData);
}

std::size_t answerAllowance(std::size_t bodyBytes) {
  constexpr std::size_t kPerByte = 16, kBase = std::size_t{8} << 20;
  return bodyBytes > (SIZE_MAX - kBase) / kPerByte ? SIZE_MAX : kPerByte * bodyBytes + kBase;
}

namespace {

// "812 bytes", "3.0 MB": sizes in failure texts.
std::string sizeText(std::size_t bytes) {
  if (bytes < 1000) return std::to_string(bytes) + " bytes";
  const bool mega = bytes >= 1'000'000;
  std::array<char, 32> text{};
  auto written =
      std::to_chars(text.data(), text.data() + text.size(),
                    static_cast<double>(bytes) / (mega ? 1e6 : 1e3), std::chars_format::fixed, 1);
  return std::string(text.data(), written.ptr) + (mega ? " MB" : " kB");
}

}  // namespace

Error answerTooLarge(std::string_view operation, std::size_t bodyBytes, std::size_t allowance) {
  return Error("decoding response: the " + std::string(operation) + " answer (" +
               sizeText(bodyBytes) + ") would take more than " + sizeText(allowance) + " to hold");
}

AnswerRead readAnswer(std::string_view body, std::size_t allowance, const ReadData& readData) {
  sys::JSONReader in(body);
  in.limitMemory(allowance);
  auto declined = [&] { return in.exhausted() ? AnswerRead::TooLarge : AnswerRead::Declined; };
  if (!in.beginObject()) return declined();
  bool sawData = false;
  std::string_view key;
  while (in.nextMember(key)) {
    if (key == "data") {
      if (sawData || !readData(in)) return declined();
      sawData = true;
    } else if (key == "errors" || key == "extensions") {
      if (in.peek() != sys::JSONReader::Kind::Null || !in.null()) return declined();
    } else if (!in.skip()) {
      return declined();
    }
  }
  return in.finish() ? AnswerRead::Accepted : declined();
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

namespace {

// A failure text quoting a piece of the answer (the parser's "last read: '...'", "number
// overflow parsing '...'") quotes its start only, so that it stays one short line.
std::string shortQuote(std::string text) {
  constexpr std::size_t kQuoted = 40;
  const auto open = text.find('\'');
  if (open == std::string::npos) return text;
  auto close = text.find("'; ", open + 1);
  if (close == std::string::npos && text.back() == '\'') close = text.size() - 1;
  if (close == std::string::npos || close <= open + 1 + kQuoted) return text;
  std::size_t cut = open + 1 + kQuoted;
  while (cut > open + 1 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return text.substr(0, cut) + "…" + text.substr(close);
}

}  // namespace

Status decodeAnswer(std::string text, std::string_view operation, std::size_t allowance,
                    const DecodeData& decodeData) {
  const std::size_t bodyBytes = text.size();
  codec::Decoding decoding{allowance};
  GraphQLResponse envelope;
  try {
    decoding.charge(treeBytes(text));
    Result<sys::Json> parsed = sys::decodeJSON(text);
    // A number too large for a double fails the parser wherever it stands; one that no record
    // reads must cost nothing, so the text is parsed again with stand-ins the records check.
    std::optional<sys::HugeNumbers> huge;
    if (!parsed && (huge = sys::replaceHugeNumbers(text))) {
      if (Result<sys::Json> again = sys::decodeJSON(huge->text)) {
        parsed = std::move(again);
        std::string().swap(huge->text);
        decoding.hugeNumbers = &*huge;
      }
    }
    std::string().swap(text);
    if (!parsed) return fail("decoding response: " + shortQuote(parsed.error().message()));
    sys::Json& body = *parsed;
    decodeEnvelope(body, envelope, decoding);
    sys::Json data;
    if (body.is_object()) {
      if (auto it = body.find("data"); it != body.end()) data = std::move(*it);
    }
    try {
      decodeData(data, decoding);
    } catch (codec::DecodeError& e) {
      e.prependKey("data");
      throw;
    }
  } catch (const codec::Exhausted&) {
    return fail(answerTooLarge(operation, bodyBytes, allowance));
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
